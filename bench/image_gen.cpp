// image_gen FOLDER FOLDERS SAMPLE...: writes the tree that bench_image.sh puts on an NTFS
// image, the same every time: FOLDERS folders, eight subfolders to a folder, ten small
// files in each, and 100 index.dat files spread evenly over them, copies of the SAMPLEs
// in turn.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFanOut = 8;
constexpr int kFilesPerFolder = 10;
constexpr int kIndexFiles = 100;

bool MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "Usage: image_gen FOLDER FOLDERS SAMPLE...\n");
        return 2;
    }
    const int folders = std::atoi(argv[2]);
    std::vector<std::string> samples;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in) {
            std::perror(argv[i]);
            return 1;
        }
        samples.push_back(bytes.str());
    }
    // Folder 0 is FOLDER itself; folder i (1..folders) lies in folder (i - 1) / kFanOut.
    std::vector<std::string> paths(static_cast<std::size_t>(folders) + 1);
    paths[0] = argv[1];
    if (!MakeFolder(paths[0])) {
        std::perror(argv[1]);
        return 1;
    }
    const int indexEvery = std::max(1, folders / kIndexFiles);
    int written = 0;
    for (int folder = 1; folder <= folders; ++folder) {
        std::string& path = paths[static_cast<std::size_t>(folder)];
        path = paths[static_cast<std::size_t>((folder - 1) / kFanOut)];
        path.append("/Folder ").append(std::to_string(folder));
        if (!MakeFolder(path)) {
            std::perror(path.c_str());
            return 1;
        }
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const std::string name = path + "/file" + std::to_string(i) + ".txt";
            if (!WriteFile(name, "bench " + std::to_string(folder) + "\n")) {
                std::perror(name.c_str());
                return 1;
            }
        }
        if (folder % indexEvery == 0 && written < kIndexFiles) {
            const std::string name = path + "/index.dat";
            if (!WriteFile(name, samples[static_cast<std::size_t>(written) % samples.size()])) {
                std::perror(name.c_str());
                return 1;
            }
            ++written;
        }
    }
    return 0;
}
