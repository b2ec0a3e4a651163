/*
 * Gives each known HResult an English sentence, from a constant table searched from the top. Codes
 * missing from the table still get a text, chosen by whether Failed counts them as failures.
 * EDirectShowException::MessageFor builds its message on this text, so wording changed here also
 * changes the exceptions' messages.
 */
#include "engine/results/ResultCodes.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// One table row; the text points to a string literal, which lives as long as the program.
struct CodeText {
    HResult code;
    const char* text;
};

// The array's length is deduced from its rows, so a new code needs only a new row; each row names
// CodeText because the deduction cannot work from bare braces. The rows need no sorting, since the
// lookup compares them one by one.
constexpr std::array kCodeTexts{
    CodeText{result::Ok, "The operation completed successfully."},
    CodeText{result::NoEngineGraph, "There is no engine graph to work on."},
    CodeText{result::DuplicateName,
             "A filter with that name was already in the graph, so the new one got a numbered name."},
    CodeText{result::VideoNotRendered, "The file was not opened, because its video cannot be played."},
    CodeText{result::AudioNotRendered, "The file was not opened, because its audio cannot be played."},
    CodeText{result::Failure, "The playback engine could not complete the operation."},
    CodeText{result::NotImplemented, "The playback engine does not offer this operation."},
    CodeText{result::Pointer, "A required object was missing."},
    CodeText{result::FileNotFound, "The file could not be found."},
    CodeText{result::PathNotFound, "A folder in the path could not be found."},
    CodeText{result::AccessDenied, "Permission to read the file was refused."},
    CodeText{result::InvalidData, "The file's media data is damaged and cannot be decoded."},
    CodeText{result::OutOfMemory, "There was not enough memory to complete the operation."},
    CodeText{result::ReadFault, "The file could not be read."},
    CodeText{result::InvalidArgument, "An argument passed to the playback engine was not valid."},
    CodeText{result::IsDirectory, "The path names a folder, not a media file."},
    CodeText{result::TimedOut,
             "The file did not deliver its streams in the time allowed, so opening it was abandoned."},
    CodeText{result::ComponentMissing, "A component that the playback engine needs is not installed."},
    CodeText{result::AlreadyConnected, "The pin is already connected."},
    CodeText{result::NotConnected, "The pin is not connected."},
    CodeText{result::NotFound, "The requested object or name does not exist in the graph."},
    CodeText{result::CannotConnect, "No connection could be made between the two pins, not even through a converter."},
    CodeText{result::WrongState, "The operation is not possible in the graph's present state."},
    CodeText{result::InvalidFileFormat,
             "The file is not in a media format the playback engine recognises, or it is damaged."},
    CodeText{result::UnsupportedStream, "No decoder is available for the file's streams."},
    CodeText{result::NoRenderer, "No filter in the graph can present this stream."},
};

}  // namespace

std::string ResultText(HResult code) {
    // The first row with an equal code wins, so a second row for the same value would never be
    // reached. The literal is copied into the returned string, which the caller owns.
    for (const auto& entry : kCodeTexts)
        if (entry.code == code) return entry.text;
    // An unknown code is still told apart as failure or success, so a new success code without a
    // row is not reported as an error.
    return Failed(code) ? "The playback engine reported an unrecognised failure."
                        : "The operation completed with an unrecognised remark.";
}

}  // namespace engine
