// The notice of records updated behind the list and the editor: the list
// reads its rows again, and the editor reads its record again only when it
// is one of them.
#include "Folivex/core/RecordsUpdated.h"

#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/core/tests/FakeWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using FvTest::FakeWindow;

class RecordsUpdatedTest : public FvTest::MessageWindowTest {};

TEST_F(RecordsUpdatedTest, TheListReloadsAndTheEditorOnlyForItsOwnRecord)
{
    const struct {
        const char* label;
        std::vector<std::int32_t> ids;
        std::int32_t shown; // the editor's record; 0 none
        bool listReloads;
        bool editorReloads;
    } cases[] = {
        {"the editor shows an updated record", {5, 7}, 7, true, true},
        {"the editor shows another record", {5, 7}, 9, true, false},
        {"the editor shows nothing", {5}, 0, true, false},
        {"nothing was updated", {}, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto list = std::make_unique<FakeWindow>(WindowNumbers::LIReportWnd);
        auto frame = std::make_unique<FakeWindow>(WindowNumbers::LIFrameWnd);
        auto editor = std::make_unique<FakeWindow>(WindowNumbers::EditHtmView);
        editor->answers[RecordViewMessages::WM_GET_SHOWN_RECORD_ID] = [&](WPARAM, LPARAM) { return c.shown; };
        NotifyRecordsUpdated(c.ids);
        EXPECT_EQ(list->Messages() == std::vector<UINT>{LibraryMessages::WM_RELOAD_LIST}, c.listReloads);
        EXPECT_EQ(frame->Messages() == std::vector<UINT>{RecordViewMessages::WM_RELOAD_RECORD}, c.editorReloads);
        if (!c.editorReloads) {
            EXPECT_TRUE(frame->Messages().empty());
        }
    }
}

} // namespace
