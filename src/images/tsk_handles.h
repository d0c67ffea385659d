#pragma once

// What the Sleuth Kit hands out, closed by owners, and its errors as text.

#include <tsk/libtsk.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tessaly {

struct ImageClose {
    void operator()(TSK_IMG_INFO* image) const { tsk_img_close(image); }
};
struct VolumesClose {
    void operator()(TSK_VS_INFO* volumes) const { tsk_vs_close(volumes); }
};
struct FsClose {
    void operator()(TSK_FS_INFO* fs) const { tsk_fs_close(fs); }
};
struct FileClose {
    void operator()(TSK_FS_FILE* file) const { tsk_fs_file_close(file); }
};
struct DirClose {
    void operator()(TSK_FS_DIR* dir) const { tsk_fs_dir_close(dir); }
};
using ImagePtr = std::unique_ptr<TSK_IMG_INFO, ImageClose>;
using VolumesPtr = std::unique_ptr<TSK_VS_INFO, VolumesClose>;
using FsPtr = std::unique_ptr<TSK_FS_INFO, FsClose>;
using FilePtr = std::unique_ptr<TSK_FS_FILE, FileClose>;
using DirPtr = std::unique_ptr<TSK_FS_DIR, DirClose>;

// The Sleuth Kit's last error of this thread, on one line, and cleared.
inline std::string TskError() {
    const char* text = tsk_error_get();
    std::string error = text != nullptr && *text != '\0' ? text : "unknown error";
    tsk_error_reset();
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    std::replace(error.begin(), error.end(), '\n', ' ');
    return error;
}

}  // namespace tessaly
