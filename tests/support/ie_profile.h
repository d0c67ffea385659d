#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::test {

// A file of a user's Internet Explorer folders: its path below the profile
// ('/' between names) and its bytes.
struct ProfileFile {
    std::string path;
    std::string bytes;
};

// The cache and cookie folders of one user, as a test lays them out below a
// folder or in an image:
//
// "Content.IE5/index.dat", a cache index whose records name
//   - index[1].htm and logo[1].gif (text/html, image/gif: found, types match),
//   - app[1].js (no such file),
//   - banner[1].gif, claimed image/gif but a Windows program (a mismatch),
//   - old[1].htm through a LEAK record (found),
//   - "../../escape.txt", "CON" and a name of 300 bytes (hostile names);
// and the files that are there beside it in its cache folders, with
// "escape.txt" beside the profile folder for the hostile name to reach.
//
// "Cookies/index.dat", a cookie index whose records name
//   - john@www.example[1].txt (two cookies, one secure and HttpOnly),
//   - john@ads.example[1].txt (no such file),
//   - john@cut.example[1].txt (a file that ends inside its cookie);
// and beside it john@old.example[1].txt, which no record names.
//
// Every record's times are kProfileAccessed and kProfileModified.
std::vector<ProfileFile> IeProfileFiles();

// The names and contents IeProfileFiles uses, for the expectations.
inline constexpr std::uint64_t kProfileAccessed =
    130073741426616680;  // 2013-03-10T07:29:02.6616680Z
inline constexpr std::uint64_t kProfileModified =
    130073739099991434;  // 2013-03-10T07:25:09.9991434Z
inline constexpr std::uint64_t kProfileCookieExpiry = 131976000000000000;
inline constexpr std::uint64_t kProfileCookieCreated = 130073741420000000;

// The bytes of a Windows program's first 512 bytes (what banner[1].gif holds).
std::string WindowsProgramBytes();

// Writes IeProfileFiles() below `folder` ('/' names made into folders).
void WriteIeProfile(const std::string& folder);

}  // namespace tessaly::test
