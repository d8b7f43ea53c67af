// The licence reader: the document reaches the rich edit control in pieces of the size the
// control asks for, then one empty piece that ends the stream; each pass has its own reader. The documents are resources of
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

// Reads one pass as the control does until a piece of 0 bytes; returns the piece sizes and the
// bytes.
std::vector<LONG> ReadAll(const TLicenceDocument& document, LONG requested, std::string* bytes) {
    TLicenceReader reader;
    reader.Document = &document;
    std::vector<LONG> pieces;
    std::vector<BYTE> buffer(requested);
    for (int calls = 0; calls < 100; ++calls) {
        LONG delivered = -1;
        EXPECT_EQ(LicenceStreamIn(reinterpret_cast<DWORD_PTR>(&reader), buffer.data(), requested,
                                  &delivered),
                  0u);
        pieces.push_back(delivered);
        if (delivered <= 0)
            break;
        bytes->append(reinterpret_cast<const char*>(buffer.data()), delivered);
    }
    return pieces;
}

TEST(LicenceReader, NothingLoadedDeliversNothing) {
    BYTE buffer[16];
    LONG delivered = -1;
    EXPECT_EQ(LicenceStreamIn(0, buffer, sizeof(buffer), &delivered), 0u);  // no reader
    EXPECT_EQ(delivered, 0);
    const TLicenceDocument empty;
    std::string bytes;
    EXPECT_EQ(ReadAll(empty, 16, &bytes), std::vector<LONG>{0});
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
        TLicenceDocument document;
        ASSERT_TRUE(LoadLicenceResource(MAKEINTRESOURCEA(c.ResourceId), document));
        std::string bytes;
        EXPECT_EQ(ReadAll(document, c.Requested, &bytes), c.Pieces);
        EXPECT_EQ(bytes, ResourceBytes(MAKEINTRESOURCEA(c.ResourceId)));
    }
}

// Each stream-in has a reader of its own: a second pass starts the document over, and two
// passes at once do not take bytes from each other.
TEST(LicenceReader, EachReaderStartsTheDocumentOver) {
    TLicenceDocument document;
    ASSERT_TRUE(LoadLicenceResource(MAKEINTRESOURCEA(201), document));
    std::string first;
    ReadAll(document, 4096, &first);  // read to the end
    std::string second;
    EXPECT_EQ(ReadAll(document, 4096, &second), (std::vector<LONG>{4096, 191, 0}));
    EXPECT_EQ(second, first);

    TLicenceReader one, other;
    one.Document = other.Document = &document;
    BYTE buffer[1000];
    LONG delivered = 0;
    LicenceStreamIn(reinterpret_cast<DWORD_PTR>(&one), buffer, 1000, &delivered);
    LicenceStreamIn(reinterpret_cast<DWORD_PTR>(&other), buffer, 1000, &delivered);
    EXPECT_EQ(one.Position, 1000);
    EXPECT_EQ(other.Position, 1000);
}

TEST(LicenceReader, NamedDocumentsAreFoundByName) {
    std::string name = "NAMEDDOC";
    TLicenceDocument document;
    ASSERT_TRUE(LoadLicenceResource(name.c_str(), document));
    name.assign("SOMETHING ELSE");  // the document does not depend on the caller's buffer
    std::string bytes;
    ReadAll(document, 4096, &bytes);
    EXPECT_EQ(bytes.size(), 4287u);
}

TEST(LicenceReader, AMissingDocumentIsReportedAsFalseAndLeftEmpty) {
    TLicenceDocument document;
    ASSERT_TRUE(LoadLicenceResource(MAKEINTRESOURCEA(201), document));
    EXPECT_FALSE(LoadLicenceResource(MAKEINTRESOURCEA(299), document));
    EXPECT_EQ(document.Data, nullptr);
    EXPECT_EQ(document.Size, 0);
    EXPECT_FALSE(LoadLicenceResource("NO SUCH DOCUMENT", document));
}

}  // namespace
