#include "support/ie_profile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/records/index_dat_format.h"
#include "support/cookie_text.h"
#include "support/index_dat_writer.h"

namespace tessaly::test {
namespace {

IndexDatEntry Entry(std::string location, std::uint8_t folder, std::string file,
                    std::string type = {}) {
    IndexDatEntry e;
    e.location = std::move(location);
    e.cacheFolder = folder;
    e.fileName = std::move(file);
    if (!type.empty()) {
        e.headers = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n\r\n~U:john\r\n";
    }
    e.lastAccessed = kProfileAccessed;
    e.lastModified = kProfileModified;
    return e;
}

std::string InFolder(std::uint8_t folder, const std::string& name) {
    return "Content.IE5/" + std::string(kIndexDatCacheFolders[folder]) + "/" + name;
}

constexpr std::string_view kGif{"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,", 20};

}  // namespace

std::string WindowsProgramBytes() {
    std::string exe(512, '\0');
    exe.replace(0, 2, "MZ");
    exe[0x3C] = '\x80';
    exe.replace(0x80, 4, std::string("PE\0\0", 4));
    exe.replace(0x84, 2, "\x4c\x01");
    return exe;
}

std::vector<ProfileFile> IeProfileFiles() {
    IndexDatEntry leaked = Entry("http://www.example.com/old.htm", 0, "old[1].htm", "text/html");
    leaked.record = IndexDatRecord::Leak;
    const std::vector<IndexDatEntry> cache{
        Entry("http://www.example.com/", 0, "index[1].htm", "text/html"),
        Entry("http://www.example.com/logo.gif", 1, "logo[1].gif", "image/gif"),
        Entry("http://cdn.example.net/app.js", 2, "app[1].js", "application/javascript"),
        Entry("http://ads.example.biz/banner.gif", 3, "banner[1].gif", "image/gif"),
        leaked,
        Entry("http://evil.example/escape", 0, "../../escape.txt", "text/plain"),
        Entry("http://evil.example/con", 0, "CON", "text/plain"),
        Entry("http://evil.example/long", 0, std::string(300, 'n') + ".htm", "text/html"),
    };
    const auto cookie = [](std::string host, std::string file) {
        IndexDatEntry e;
        e.location = "Cookie:john@" + host + "/";
        e.cacheFolder = indexdat::kNoCacheFolder;
        e.fileName = std::move(file);
        e.lastAccessed = kProfileAccessed;
        e.lastModified = kProfileModified;
        return e;
    };
    const std::vector<IndexDatEntry> cookies{
        cookie("www.example.com", "john@www.example[1].txt"),
        cookie("ads.example.biz", "john@ads.example[1].txt"),
        cookie("cut.example.org", "john@cut.example[1].txt"),
    };
    const std::string session = CookieFileText({
        {"SID", "a1b2c3", "www.example.com/", 0x2401, kProfileCookieExpiry, kProfileCookieCreated},
        {"prefs", "lang=en", "www.example.com/shop/", 0x400, kProfileCookieExpiry + 1,
         kProfileCookieCreated + 1},
    });
    const std::string old = CookieFileText(
        {{"visited", "1", "old.example.org/", 0x400, kProfileCookieExpiry, kProfileCookieCreated}});
    return {
        {"Content.IE5/index.dat", BuildIndexDat(cache)},
        {InFolder(0, "index[1].htm"), "<!DOCTYPE html>\n<html><body>Welcome</body></html>\n"},
        {InFolder(1, "logo[1].gif"), std::string(kGif)},
        {InFolder(3, "banner[1].gif"), WindowsProgramBytes()},
        {InFolder(0, "old[1].htm"), "<html><body>Old</body></html>\n"},
        {InFolder(0, "CON"), "device?"},
        {"escape.txt", "outside the cache"},
        {"Cookies/index.dat", BuildIndexDat(cookies)},
        {"Cookies/john@www.example[1].txt", session},
        {"Cookies/john@cut.example[1].txt", old.substr(0, 12)},
        {"Cookies/john@old.example[1].txt", old},
    };
}

void WriteIeProfile(const std::string& folder) {
    namespace fs = std::filesystem;
    for (const ProfileFile& f : IeProfileFiles()) {
        const fs::path path = fs::path(folder) / f.path;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace tessaly::test
