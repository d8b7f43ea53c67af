// The licence reader: the document reaches the rich edit control in pieces of the size the
// control asks for, then one empty piece that ends the stream. The documents are resources of
// this test program (LicenceTestResources.rc): 201 has 4287 bytes, 202 has 8192.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LicencePage.h"
#include "ModuleInstance.h"

namespace {

std::string ResourceBytes(LPCSTR id) {
    HRSRC resource = FindResourceA(ModuleInstance, id, "RTF");
    const char* data =
        static_cast<const char*>(LockResource(LoadResource(ModuleInstance, resource)));
    return std::string(data, SizeofResource(ModuleInstance, resource));
}

// Reads as the control does until a piece of 0 bytes; returns the piece sizes and the bytes.
std::vector<LONG> ReadAll(LONG requested, std::string* bytes) {
    std::vector<LONG> pieces;
    std::vector<BYTE> buffer(requested);
    for (int calls = 0; calls < 100; ++calls) {
        LONG delivered = -1;
        EXPECT_EQ(LicenceStreamIn(0, buffer.data(), requested, &delivered), 0u);
        pieces.push_back(delivered);
        if (delivered <= 0)
            break;
        bytes->append(reinterpret_cast<const char*>(buffer.data()), delivered);
    }
    return pieces;
}

// First in this file, and nothing else in the program loads a licence: so nothing is loaded
// yet, whether the case runs alone (as ctest runs it) or with the others.
TEST(LicenceReader, NothingLoadedDeliversNothing) {
    BYTE buffer[16];
    LONG delivered = -1;
    EXPECT_EQ(LicenceStreamIn(0, buffer, sizeof(buffer), &delivered), 0u);
    EXPECT_EQ(delivered, 0);
}

struct TPieceCase {
    int ResourceId;
    LONG Requested;
    std::vector<LONG> Pieces;
};

TEST(LicenceReader, DeliversTheDocumentInRequestedPiecesThenAnEmptyOne) {
    const TPieceCase cases[] = {
        {201, 4096, {4096, 191, 0}},
        {202, 4096, {4096, 4096, 0}},  // an exact multiple still ends with an empty piece
        {201, 1000, {1000, 1000, 1000, 1000, 287, 0}},
        {201, 8192, {4287, 0}},
    };
    for (const TPieceCase& c : cases) {
        SCOPED_TRACE("resource " + std::to_string(c.ResourceId) + ", pieces of " +
                     std::to_string(c.Requested));
        ASSERT_TRUE(LoadLicenceResource(MAKEINTRESOURCEA(c.ResourceId)));
        std::string bytes;
        EXPECT_EQ(ReadAll(c.Requested, &bytes), c.Pieces);
        EXPECT_EQ(bytes, ResourceBytes(MAKEINTRESOURCEA(c.ResourceId)));
    }
}

TEST(LicenceReader, LoadingTheSameDocumentAgainStartsItOver) {
    ASSERT_TRUE(LoadLicenceResource(MAKEINTRESOURCEA(201)));
    std::string ignored;
    ReadAll(4096, &ignored);  // read to the end

    ASSERT_TRUE(LoadLicenceResource(MAKEINTRESOURCEA(201)));
    std::string bytes;
    EXPECT_EQ(ReadAll(4096, &bytes), (std::vector<LONG>{4096, 191, 0}));
    EXPECT_EQ(bytes.size(), 4287u);
}

TEST(LicenceReader, NamedDocumentsAreMatchedByNameNotByBuffer) {
    std::string name = "NAMEDDOC";
    ASSERT_TRUE(LoadLicenceResource(name.c_str()));
    std::string ignored;
    ReadAll(4096, &ignored);
    name.assign("SOMETHING ELSE");  // the reader must not keep the caller's buffer

    const std::string sameName = "NAMEDDOC";
    ASSERT_TRUE(LoadLicenceResource(sameName.c_str()));
    std::string bytes;
    ReadAll(4096, &bytes);
    EXPECT_EQ(bytes.size(), 4287u);
}

TEST(LicenceReader, AMissingDocumentIsReportedAsFalse) {
    EXPECT_FALSE(LoadLicenceResource(MAKEINTRESOURCEA(299)));
    EXPECT_FALSE(LoadLicenceResource("NO SUCH DOCUMENT"));
}

}  // namespace
