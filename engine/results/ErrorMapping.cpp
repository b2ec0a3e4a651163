/*
 * Maps a GError to an HResult in two steps: the domain selects a helper, and the helper's switch
 * groups the domain's codes into the engine's coarser results. Codes or domains without a case of
 * their own become result::Failure, so a caller gets a usable result for any error.
 */
#include "engine/results/ErrorMapping.h"

#include <gst/gst.h>

namespace engine {

namespace {

HResult ForResourceError(int code) {
    // Several codes share one result: a file that cannot be opened for reading and one without
    // authorisation both give AccessDenied, while a failed read or seek gives ReadFault.
    switch (code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return result::FileNotFound;
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return result::AccessDenied;
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_SEEK:
            return result::ReadFault;
        case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
            return result::OutOfMemory;
        default:
            return result::Failure;
    }
}

HResult ForStreamError(int code) {
    switch (code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
        case GST_STREAM_ERROR_DEMUX:
        case GST_STREAM_ERROR_FORMAT:
            return result::InvalidFileFormat;
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        case GST_STREAM_ERROR_DECRYPT:
        case GST_STREAM_ERROR_DECRYPT_NOKEY:
            return result::UnsupportedStream;
        case GST_STREAM_ERROR_DECODE:
            return result::InvalidData;
        default:
            return result::Failure;
    }
}

HResult ForCoreError(int code) {
    switch (code) {
        case GST_CORE_ERROR_MISSING_PLUGIN:
            return result::UnsupportedStream;
        case GST_CORE_ERROR_NEGOTIATION:
            return result::CannotConnect;
        case GST_CORE_ERROR_STATE_CHANGE:
            return result::WrongState;
        case GST_CORE_ERROR_NOT_IMPLEMENTED:
            return result::NotImplemented;
        case GST_CORE_ERROR_THREAD:  // a streaming thread that could not be made: the address space is full
            return result::OutOfMemory;
        default:
            return result::Failure;
    }
}

}  // namespace

HResult ResultForError(const GError* error) {
    if (!error) return result::Failure;
    // The domain has to be compared first, because code numbers are only unique within their
    // domain. The domain macros are quarks looked up at run time, which cannot be case labels,
    // hence the chain of ifs.
    if (error->domain == GST_RESOURCE_ERROR) return ForResourceError(error->code);
    if (error->domain == GST_STREAM_ERROR) return ForStreamError(error->code);
    if (error->domain == GST_CORE_ERROR) return ForCoreError(error->code);
    // Library errors give the same result whatever their code.
    if (error->domain == GST_LIBRARY_ERROR) return result::ComponentMissing;
    return result::Failure;
}

}  // namespace engine
