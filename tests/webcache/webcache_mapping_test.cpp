// How tables, names and values of a WebCache database become records, apart
// from the ESE library: tables known by their columns, container kinds,
// cookie domains, cache folders, headers and the library's error texts.
#include "webcache/webcache_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::webcache {
namespace {

using namespace std::string_literals;

TEST(WebCacheMapping, TablesAreKnownByTheirColumns) {
    const std::vector<std::string> container{"EntryId",
                                             "ContainerId",
                                             "CacheId",
                                             "UrlHash",
                                             "SecureDirectory",
                                             "FileSize",
                                             "Type",
                                             "Flags",
                                             "AccessCount",
                                             "SyncTime",
                                             "CreationTime",
                                             "ExpiryTime",
                                             "ModifiedTime",
                                             "AccessedTime",
                                             "PostCheckTime",
                                             "SyncCount",
                                             "ExemptionDelta",
                                             "Url",
                                             "Filename",
                                             "FileExtension",
                                             "RequestHeaders",
                                             "ResponseHeaders",
                                             "RedirectUrl",
                                             "Group",
                                             "ExtraData"};
    struct Case {
        const char* what;
        std::vector<std::string> columns;
        TableKind kind;
        bool leaks;
    };
    const Case cases[] = {
        {"a container", container, TableKind::Rows, false},
        {"the container list",
         {"ContainerId", "SetId", "Flags", "Size", "Limit", "LastScavengeTime", "EntryMaxAge",
          "LastAccessTime", "Name", "PartitionId", "Directory", "SecureDirectories"},
         TableKind::Containers,
         false},
        {"the partitions",
         {"TableId", "PartitionType", "SetId", "LastScavengeTime", "PartitionId", "Directory"},
         TableKind::Partitions,
         false},
        {"cookies",
         {"EntryId", "MinimizedRDomainHash", "Flags", "Expires", "LastModified", "CookieHash",
          "RDomain", "Path", "Name", "Value"},
         TableKind::Rows,
         false},
        {"HSTS entries",
         {"EntryId", "IncludeSubdomains", "Expires", "LastTimeUsed", "RDomain"},
         TableKind::Rows,
         false},
        {"leaked files", {"LeakId", "CreationTime", "Filename"}, TableKind::Rows, true},
        {"a leak id without a file name", {"LeakId", "CreationTime"}, TableKind::Other, false},
        {"the catalog",
         {"ObjidTable", "Type", "Id", "ColtypOrPgnoFDP", "Name", "TemplateTable"},
         TableKind::Other,
         false},
        {"nothing", {}, TableKind::Other, false},
    };
    for (const Case& c : cases) {
        const TableShape shape = ShapeOfTable(c.columns);
        EXPECT_EQ(shape.kind, c.kind) << c.what;
        EXPECT_EQ(shape.leaks, c.leaks) << c.what;
    }

    const TableColumns columns = ShapeOfTable(container).columns;
    EXPECT_EQ(columns[Column::Url], 17);
    EXPECT_EQ(columns[Column::AccessedTime], 13);
    EXPECT_EQ(columns[Column::SyncTime], 9);
    EXPECT_FALSE(columns.has(Column::ReversedDomain));
    // Other names for the same field; the first listed wins over a later one.
    const TableColumns other =
        ShapeOfTable({"LastTimeUsed", "AccessTime", "Size", "LeakId", "AppCacheId", "Expires"})
            .columns;
    EXPECT_EQ(other[Column::AccessedTime], 1);
    EXPECT_EQ(other[Column::FileSize], 2);
    EXPECT_EQ(other[Column::EntryId], 3);
    EXPECT_EQ(other[Column::ExpiryTime], 5);
}

TEST(WebCacheMapping, NamesOfTablesAndContainers) {
    EXPECT_EQ(TableNumber("Container_12"), 12u);
    EXPECT_EQ(TableNumber("CookieEntryEx_5"), 5u);
    EXPECT_EQ(TableNumber("Container_"), std::nullopt);
    EXPECT_EQ(TableNumber("Containers"), std::nullopt);
    EXPECT_EQ(TableNumber("Container_1x"), std::nullopt);
    EXPECT_EQ(TableNumber("Container_99999999999999999999"), std::nullopt);

    struct Case {
        const char* name;
        std::optional<RecordKind> kind;
    };
    const Case cases[] = {
        {"Content", RecordKind::Cache},
        {"History", RecordKind::History},
        {"Cookies", RecordKind::Cookie},
        {"MSHist012023022420230225", RecordKind::DailyHistory},
        {"MSHist012021111520211122", RecordKind::WeeklyHistory},
        {"MSHist012021113020211201", RecordKind::DailyHistory},  // across a month's end
        {"MSHist01", std::nullopt},
        {"MSHist0120230224", std::nullopt},
        {"MSHist012023132420231325", std::nullopt},  // no month 13
        {"iedownload", std::nullopt},
        {"DOMStore", std::nullopt},
        {"content", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOfContainer(c.name), c.kind) << c.name;
}

TEST(WebCacheMapping, CookieDomainsAndCacheFolders) {
    EXPECT_EQ(DomainOfReversed("com.bing.www"), "www.bing.com");
    EXPECT_EQ(DomainOfReversed("com.bing"), "bing.com");
    EXPECT_EQ(DomainOfReversed("localhost"), "localhost");
    EXPECT_EQ(DomainOfReversed(""), "");
    EXPECT_EQ(DomainOfReversed(".com.x."), ".x.com.");
    EXPECT_EQ(DomainOfReversed("a..b"), "b..a");

    const std::string folders = "6Y2O6DHLUSS0JDTCD65QY5R7MXRK8L3Y";
    EXPECT_EQ(SecureFolder(folders, 0), std::nullopt);  // no folder
    EXPECT_EQ(SecureFolder(folders, 1), "6Y2O6DHL");
    EXPECT_EQ(SecureFolder(folders, 4), "MXRK8L3Y");
    EXPECT_EQ(SecureFolder(folders, 5), std::nullopt);
    EXPECT_EQ(SecureFolder(folders, ~std::uint64_t{0}), std::nullopt);
    EXPECT_EQ(SecureFolder("", 1), std::nullopt);
    EXPECT_EQ(SecureFolder("ABCDEFGH123", 2), std::nullopt);  // a name cut short
}

std::string Utf16(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(WebCacheMapping, HeadersAsText) {
    struct Case {
        const char* what;
        std::string stored;
        std::string text;
    };
    const Case cases[] = {
        {"HTTP headers", "HTTP/1.1 200 OK\r\nX: \x80\r\n\r\n"s,
         "HTTP/1.1 200 OK\r\nX: \xE2\x82\xAC\r\n\r\n"},
        {"text ending in NULs", "HTTP/1.1 200\r\n\0\0"s, "HTTP/1.1 200\r\n"},
        {"a NUL inside makes it binary", "HTTP/1.1 200\r\n\0junk"s, ""},
        {"the texts of a download",
         "\x8c\0\0\0\x0b\0\0\0"s + Utf16("https://h/a.iso") + "\0\0"s +
             Utf16("C:\\Users\\J\\a.iso") + "\0\0"s,
         "https://h/a.iso\nC:\\Users\\J\\a.iso"},
        {"a text at an odd offset is not one", "\x01"s + Utf16("https://h/") + "\0\0"s, ""},
        {"a text must end in a NUL", "\x01\0"s + Utf16("https://h/"), ""},
        {"texts shorter than 4 are left out", "\x01\0"s + Utf16("abc") + "\0\0"s, ""},
        {"Latin letters beyond ASCII", "\x01\0"s + "Z\0\xfc\0r\0i\0c\0h\0\0\0"s, "Z\xC3\xBCrich"},
        {"nothing but binary", "\xe3\x99\xb8\xe1\x9e\x8e\0\xe1\x80\x80\0\0"s, ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HeadersText(c.stored), c.text) << c.what;
}

TEST(WebCacheMapping, LibraryErrorsMadeShort) {
    const std::string pageDamage =
        "libesedb_page_read_values: unsupported page tags value size value out of bounds.\n"
        "libesedb_page_read: unable to read page values.\n"
        "libesedb_io_handle_read_page: unable to read page.\n"
        "libfdata_vector_get_element_value_by_index: unable to read element data at offset: "
        "0x00d58000.\n"
        "libesedb_page_tree_read_page: unable to retrieve page: 426 at offset: 0x00d48000.\n"
        "libesedb_page_tree_read_node: unable to read page: 426 at offset: 0x00d48000.\n";
    EXPECT_EQ(ShortLibraryError(pageDamage),
              "page 426: unsupported page tags value size value out of bounds; unable to read "
              "page values");
    EXPECT_EQ(ShortLibraryError("libesedb_x: one.\nlibesedb_y: one.\nlibesedb_z: two.\n", 5),
              "one; two");
    EXPECT_EQ(ShortLibraryError("plain words: no function before them."),
              "plain words: no function before them");
    EXPECT_EQ(ShortLibraryError("f: unable to retrieve page: at offset 3."),
              "unable to retrieve page: at offset 3");
    EXPECT_EQ(ShortLibraryError(""), "");

    EXPECT_EQ(DatabaseStateName(2), "dirty shutdown");
    EXPECT_EQ(DatabaseStateName(kCleanShutdown), "clean shutdown");
    EXPECT_EQ(DatabaseStateName(77), "unknown");
}

}  // namespace
}  // namespace tessaly::webcache
