// The result table and the engine error's message form.
#include "engine/results/EngineError.h"
#include "engine/results/ResultCodes.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace engine;

namespace {
// Checks the text of each listed result code, the numbers of a few of them, the split between
// success and failure, and the message and source line an engine error carries. Only the first
// test walks this list, so a new code has its text checked only once it is added here.
const HResult kTableCodes[] = {result::Ok,
                               result::NoEngineGraph,
                               result::DuplicateName,
                               result::VideoNotRendered,
                               result::AudioNotRendered,
                               result::Failure,
                               result::NotImplemented,
                               result::Pointer,
                               result::FileNotFound,
                               result::PathNotFound,
                               result::AccessDenied,
                               result::InvalidData,
                               result::OutOfMemory,
                               result::ReadFault,
                               result::InvalidArgument,
                               result::IsDirectory,
                               result::TimedOut,
                               result::ComponentMissing,
                               result::AlreadyConnected,
                               result::NotConnected,
                               result::NotFound,
                               result::CannotConnect,
                               result::WrongState,
                               result::InvalidFileFormat,
                               result::UnsupportedStream,
                               result::NoRenderer};
}

TEST(ResultCodes, EveryCodeHasItsOwnShortText) {
    std::set<std::string> texts;
    for (HResult code : kTableCodes) {
        const std::string text = ResultText(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_LE(text.size(), 255u) << code;
        EXPECT_EQ(text.back(), '.') << code;
        texts.insert(text);
    }
    // The set drops repeats: with 26 codes listed, one shared text leaves 25 entries.
    EXPECT_EQ(texts.size(), std::size(kTableCodes)) << "two codes share a text";
}

TEST(ResultCodes, KnownNumbersAndKinds) {
    EXPECT_EQ(result::VideoNotRendered, 0x00040257);
    EXPECT_EQ(result::AudioNotRendered, 0x00040258);
    // Failure codes have the top bit set and are negative as an HResult, hence the cast before
    // comparing with an unsigned literal.
    EXPECT_EQ(static_cast<std::uint32_t>(result::FileNotFound), 0x80070002u);
    EXPECT_EQ(static_cast<std::uint32_t>(result::TimedOut), 0x800705B4u);
    EXPECT_FALSE(Failed(result::Ok));
    // A render that lost one stream counts as a success, so callers testing Failed carry on with
    // the rest.
    EXPECT_FALSE(Failed(result::VideoNotRendered));
    EXPECT_FALSE(Failed(result::AudioNotRendered));
    EXPECT_TRUE(Failed(result::Failure));
}

TEST(ResultCodes, UnknownCodesGetAGenericTextOfTheirKind) {
    // The two numbers differ only in the top bit, so different texts show that the kind decides.
    EXPECT_NE(ResultText(static_cast<HResult>(0x80991234)), ResultText(0x00991234));
    EXPECT_NE(ResultText(static_cast<HResult>(0x80991234)), ResultText(result::Failure));
}

TEST(EngineError, MessageIsTextThenUpperCaseHexInParentheses) {
    const struct {
        HResult code;
        // The last row is in no table; its hex must come from the number itself, with upper-case
        // letters.
        const char* hex;
    } cases[] = {{result::FileNotFound, "80070002"},
                 {result::TimedOut, "800705B4"},
                 {result::InvalidFileFormat, "8004022F"},
                 {static_cast<HResult>(0x8ABCDEF0), "8ABCDEF0"}};
    for (const auto& c : cases) {
        EDirectShowException error(c.code);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_EQ(std::string(error.what()), ResultText(c.code) + " ($" + c.hex + ").");
    }
}

TEST(EngineError, RecordsWhereItWasRaised) {
    // Keep this directly above the constructor: a line put between them breaks the expected
    // number.
    const int line = __LINE__ + 1;
    EDirectShowException error(result::Failure);
    EXPECT_EQ(error.Where().line(), static_cast<std::uint_least32_t>(line));
    EXPECT_THROW(ThrowIfFailed(result::Failure), EDirectShowException);
    // Success codes are handed back unchanged, so a caller can still see a partial render.
    EXPECT_EQ(ThrowIfFailed(result::AudioNotRendered), result::AudioNotRendered);
}
