// Records filled in from the metadata of their PDF full texts.

#include "FolIO/ILIRecord.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/importmanage/tests/ImportFixture.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ComError.h"

#include <cstdio>
#include <fstream>

namespace FolIO::Test {

namespace {

// A one-page PDF whose document information holds `info`.
std::string MinimalPdf(const std::string& info)
{
    // Object numbers come from the position in this array: index i is written as object i + 1. The
    // references inside the strings, and /Root 1 and /Info 4 in the trailer, rely on this order,
    // so a new object belongs at the end.
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< " + info + " >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        // Taken before the object is appended, so it is the byte position of its "N 0 obj" line.
        // The first offset is 9, the length of the header with its newline.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table counts one entry more than there are objects, because entry 0 is the head of the
    // free list: four objects give "0 5".
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[32];
        // A cross-reference entry has to be exactly 20 bytes, which is why the offset is padded to
        // ten digits and a space stands before the newline. With its terminator the entry fits the
        // buffer.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

class PdfFullTextUpdate : public ImportFixture {
protected:
    // A record with that title and, when `pdf` is given, the file as its
    // kept full text; its LIID.
    std::int32_t RecordWithPdf(const std::string& title, const char* fileName, const std::string& pdf) const
    {
        CComPtr<ILIRecord> record;
        ThrowIfFailed(Folder(2)->NewRecord(&record));
        ThrowIfFailed(record->PutField(Variant("Title"), Variant(title)));
        ThrowIfFailed(record->Save());
        if (fileName) {
            const std::filesystem::path file = home.Path() / fileName;
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before its path is handed to AddAdjunct.
            std::ofstream(file, std::ios::binary) << pdf;
            CComPtr<ILIAdjunct> adjunct;
            ThrowIfFailed(record->AddAdjunct(fileName, Variant(file.string()), "",
                                             kAdjunctFullText | kAdjunctSaveToDB, &adjunct));
        }
        Variant liid;
        record->GetField(Variant(0), &liid);
        return *liid.ToInt32();
    }

    std::string Row(std::int32_t liid) const
    {
        // IFNULL is needed because joining a NULL with || makes the whole result NULL. A record
        // without a DOI then shows as two bars in a row, as in "blank||9".
        return Scalar("SELECT Title||'|'||IFNULL(DOI,'')||'|'||ReadStatus FROM Literature WHERE LIID=" +
                      std::to_string(liid));
    }
};

} // namespace

// The title "paper" matches its file name and gives way to the PDF's title, while "My own title"
// stays and only gains the DOI. ReadStatus ends as 8 where the PDF gave data, 9 where it held
// nothing usable, and 0 for the record that has no PDF.
TEST_F(PdfFullTextUpdate, TakesOverWhatThePdfKnowsAndKeepsWhatTheUserWrote)
{
    const std::string described = MinimalPdf("/Title (Real Title) /doi (10.1234/abcd.5678)");
    const std::int32_t placeholder = RecordWithPdf("paper", "paper.pdf", described);
    const std::int32_t ownTitle = RecordWithPdf("My own title", "mine.pdf", described);
    const std::int32_t bare = RecordWithPdf("blank", "blank.pdf", MinimalPdf("/Producer (nobody)"));
    const std::int32_t withoutPdf = RecordWithPdf("no file", nullptr, {});

    CComPtr<IPluginTask> task = Task(Variant(kPdfFilterId.data()));
    task->PutValue(std::string(TaskValue::kPreviewForUpdate), Variant::Integer(VT_I2, -1));
    // Several ids travel as one comma-separated text, in the form "12,13,14,15".
    task->PutValue(std::string(TaskValue::kPdfUpdateId),
                   Variant(std::to_string(placeholder) + "," + std::to_string(ownTitle) + "," + std::to_string(bare) +
                           "," + std::to_string(withoutPdf)));
    ASSERT_EQ(task->RunPdfUpdate(), S_OK);

    EXPECT_EQ(Row(placeholder), "Real Title|10.1234/abcd.5678|8");
    EXPECT_EQ(Row(ownTitle), "My own title|10.1234/abcd.5678|8");
    EXPECT_EQ(Row(bare), "blank||9");
    EXPECT_EQ(Row(withoutPdf), "no file||0");
}

TEST_F(PdfFullTextUpdate, TakesOneIdAsANumberAndRefusesOtherTasks)
{
    const std::int32_t liid = RecordWithPdf("paper", "paper.pdf", MinimalPdf("/doi (10.1000/xyz)"));
    CComPtr<IPluginTask> task = Task(Variant(kPdfFilterId.data()));
    task->PutValue(std::string(TaskValue::kPdfUpdateId), Variant(static_cast<std::uint32_t>(liid)));
    ASSERT_EQ(task->RunPdfUpdate(), S_OK);
    EXPECT_EQ(Row(liid), "paper|10.1000/xyz|8");

    // The same task is used again with a new value under the same key. The text begins with a
    // plain number, so the refusal shows that the whole list is checked and not just its start.
    task->PutValue(std::string(TaskValue::kPdfUpdateId), Variant("1;DROP TABLE Literature"));
    EXPECT_EQ(task->RunPdfUpdate(), E_INVALIDARG);
    CComPtr<IPluginTask> ris = Task(Variant(kRisFilterId.data()));
    // The id is one that the PDF task has just accepted, so this refusal can only come from the
    // task's filter.
    ris->PutValue(std::string(TaskValue::kPdfUpdateId), Variant(std::to_string(liid)));
    EXPECT_EQ(ris->RunPdfUpdate(), E_INVALIDARG);
    TakeErrorInfo();
}

} // namespace FolIO::Test
