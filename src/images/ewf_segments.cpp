#include "images/ewf_segments.h"

#include <libewf.h>

#include <array>

namespace tessaly {
namespace {

std::string EwfError(libewf_error_t*& error) {
    std::array<char, 512> text{};
    std::string said = "unknown error";
    if (error != nullptr && libewf_error_sprint(error, text.data(), text.size()) > 0) {
        said = text.data();
    }
    libewf_error_free(&error);
    return said;
}

}  // namespace

bool EwfSegmentsComplete(const std::vector<std::string>& segments, std::string& reason) {
    libewf_error_t* error = nullptr;
    libewf_handle_t* handle = nullptr;
    if (libewf_handle_initialize(&handle, &error) != 1) {
        reason = EwfError(error);
        return false;
    }
    std::vector<char*> names;
    for (const std::string& s : segments) names.push_back(const_cast<char*>(s.c_str()));
    bool complete = false;
    if (libewf_handle_open(handle, names.data(), static_cast<int>(names.size()), LIBEWF_OPEN_READ,
                           &error) != 1) {
        reason = EwfError(error);
    } else {
        const int corrupted = libewf_handle_segment_files_corrupted(handle, &error);
        if (corrupted < 0) {
            reason = EwfError(error);
        } else if (corrupted == 1) {
            reason = "its segment files are incomplete or damaged (" +
                     std::to_string(segments.size()) + " found): a segment is missing or cut";
        } else {
            complete = true;
        }
        libewf_handle_close(handle, nullptr);
    }
    libewf_handle_free(&handle, nullptr);
    return complete;
}

}  // namespace tessaly
