#include "support/carve_image.h"

#include <fstream>

#include "support/index_dat_writer.h"
#include "support/test_images.h"

namespace tessaly::test {
namespace {

constexpr std::uint64_t kFileTime = 130073741426616680;  // 2013-03-10

IndexDatEntry Entry(std::string location, IndexDatRecord record = IndexDatRecord::Url) {
    IndexDatEntry e;
    e.location = std::move(location);
    e.record = record;
    e.fileName = "x[1].htm";
    e.lastAccessed = kFileTime;
    e.lastModified = kFileTime;
    return e;
}

// `bytes` of noise with `records` placed at their offsets.
std::string Planted(std::size_t size, std::uint64_t seed, const std::vector<PlantedRecord>& records,
                    const std::vector<IndexDatRecord>& kinds) {
    std::string bytes = NoiseBytes(size, seed);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string record = IndexDatRecordBytes(Entry(records[i].location, kinds[i]));
        bytes.replace(records[i].offset, record.size(), record);
    }
    return bytes;
}

bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

CarveImage MakeCarveImage(const std::string& folder) {
    CarveImage made;
    const std::vector<std::string> env{"MTOOLS_SKIP_CHECK=1"};
    const std::string image = folder + "/carve.img";
    made.lostIndex = BuildIndexDat({Entry("http://lost.example/one"),
                                    Entry("http://lost.example/gone", IndexDatRecord::Redirect),
                                    Entry("Visited: al@http://lost.example/seen"),
                                    Entry("http://lost.example/leak", IndexDatRecord::Leak)});
    made.liveIndex =
        BuildIndexDat({Entry("Cookie:al@live.example/"), Entry("Cookie:al@live.example/other")});
    std::vector<PlantedRecord> free{{0, "http://free.example/first"},
                                    {2048 + 128, "http://free.example/second"},
                                    {6016, "Visited: bo@http://free.example/third"}};
    const std::string dump =
        Planted(8192, 11, free, {IndexDatRecord::Url, IndexDatRecord::Leak, IndexDatRecord::Url});
    made.pageRecords = {{128, "http://page.example/one"},
                        {4096 - 128, "http://page.example/across"},
                        {12288, "Visited: cy@http://page.example/two"}};
    made.pageFile = Planted(16384, 12, made.pageRecords,
                            {IndexDatRecord::Url, IndexDatRecord::Url, IndexDatRecord::Redirect});
    const std::vector<std::pair<std::string, const std::string*>> files{
        {"Temp/index.dat", &made.lostIndex},
        {"Temp/dump.bin", &dump},
        {"pagefile.sys", &made.pageFile},
        {"Cookies/index.dat", &made.liveIndex},
    };
    std::string why;
    MakeSparseFile(image, 4 << 20);
    bool ok = RunImageTool("mkfs.fat", {"-n", "CARVE", image}, why);
    for (const auto& [path, bytes] : files) {
        const std::string staged = folder + "/staged";
        if (!ok) break;
        MakeFatFolders(image, path, env);
        ok = Write(staged, *bytes) &&
             RunImageTool("mcopy", {"-i", image, staged, "::/" + path}, why, env);
    }
    const std::string empty = folder + "/empty";
    ok = ok &&
         RunImageTool("mdel", {"-i", image, "::/Temp/index.dat", "::/Temp/dump.bin"}, why, env) &&
         Write(empty, "") &&
         RunImageTool("mcopy", {"-i", image, empty, "::/Temp/notes.txt"}, why, env);
    if (!ok) {
        made.missing = "the carving image could not be made: " + why;
        return made;
    }
    const std::string bytes = ReadWholeFile(image);
    made.lostIndexAt = bytes.find(made.lostIndex);
    const std::uint64_t dumpAt = bytes.find(dump);
    made.pageFileAt = bytes.find(made.pageFile);
    made.liveIndexAt = bytes.find(made.liveIndex);
    for (const std::uint64_t at : {made.lostIndexAt, dumpAt, made.pageFileAt, made.liveIndexAt}) {
        if (at == std::string::npos) {
            made.missing = "a file of the carving image does not lie in one piece";
            return made;
        }
    }
    for (PlantedRecord r : free) {
        r.offset += dumpAt;
        made.freeRecords.push_back(r);
    }
    made.path = image;
    return made;
}

}  // namespace tessaly::test
