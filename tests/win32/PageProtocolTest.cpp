// How each page answers the sheet's notifications: the buttons it enables, the answer it leaves
// in its result slot and whether it handles the notification at all; and the helpers the pages
// share. The pages are real dialogs made from the program's own templates, owned by a window
// that stands in for the sheet and records the buttons it is asked to enable.

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>

#include "FolderPage.h"
#include "GroupPage.h"
#include "InstallSession.h"
#include "LicencePage.h"
#include "ModuleInstance.h"
#include "ProgressPage.h"
#include "WelcomePage.h"
#include "WizardPage.h"
#include "WizardPages.h"
#include "WizardSheet.h"
#include "resource.h"

namespace {

constexpr LPARAM NoButtonsSet = -1;
constexpr LONG_PTR Untouched = 0x5A5A;
LPARAM LastButtons = NoButtonsSet;

LRESULT CALLBACK SheetStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_SETWIZBUTTONS) {
        LastButtons = lParam;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class PageProtocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // What RunWizard does before the sheet: the rich edit class, the common controls.
        LoadLibraryA("RICHED32.DLL");
        InitCommonControls();
        WNDCLASSA sheetClass = {};
        sheetClass.lpfnWndProc = SheetStandInProc;
        sheetClass.hInstance = ModuleInstance;
        sheetClass.lpszClassName = "SheetStandIn";
        RegisterClassA(&sheetClass);
    }
    void SetUp() override {
        FSheet = CreateWindowExA(0, "SheetStandIn", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 ModuleInstance, nullptr);
        ASSERT_NE(FSheet, nullptr);
    }
    void TearDown() override { DestroyWindow(FSheet); }

    // A page made as the sheet makes it: its WM_INITDIALOG gets the page's record, which
    // carries the test's install session.
    HWND CreatePage(int templateId, DLGPROC proc) {
        const PROPSHEETPAGEA_V1 record = RecordOf(templateId, proc);
        HWND page = CreateDialogParamA(ModuleInstance, MAKEINTRESOURCEA(templateId), FSheet, proc,
                                       reinterpret_cast<LPARAM>(&record));
        EXPECT_NE(page, nullptr) << "dialog " << templateId;
        return page;
    }
    PROPSHEETPAGEA_V1 RecordOf(int templateId, DLGPROC proc) {
        PROPSHEETPAGEA_V1 record;
        InitPageRecord(record, templateId, proc, FSession);
        return record;
    }

    // Sends one notification straight to the page procedure, as the sheet's dialog would.
    static INT_PTR Notify(HWND page, DLGPROC proc, UINT code) {
        NMHDR header = {};
        header.hwndFrom = GetParent(page);
        header.code = code;
        SetWindowLongPtrA(page, DWLP_MSGRESULT, Untouched);
        LastButtons = NoButtonsSet;
        return proc(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }

    HWND FSheet = nullptr;
    TInstallSession FSession;
};

// Answers Cancel to any question box of the setup that comes up while it lives, and tells
// whether one did: a page that asks where it should not must fail the test, not block it.
class TUnexpectedQuestionWatch {
public:
    TUnexpectedQuestionWatch() : FThread([this] { Watch(); }) {}
    ~TUnexpectedQuestionWatch() {
        FStop = true;
        FThread.join();
    }
    TUnexpectedQuestionWatch(const TUnexpectedQuestionWatch&) = delete;
    TUnexpectedQuestionWatch& operator=(const TUnexpectedQuestionWatch&) = delete;
    bool QuestionAsked() const { return FAsked; }

private:
    void Watch() {
        while (!FStop) {
            if (HWND box = FindWindowA("#32770", "Lunar Tapestry Setup")) {
                FAsked = true;
                PostMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
            }
            Sleep(20);
        }
    }
    std::atomic<bool> FStop = false;
    std::atomic<bool> FAsked = false;
    std::thread FThread;
};

struct TPage {
    const char* Name;
    int TemplateId;
    DLGPROC Proc;
};
const TPage Pages[] = {
    {"welcome", IDD_WELCOME_PAGE, WelcomePageProc},
    {"licence", IDD_LICENCE_PAGE, LicencePageProc},
    {"destination", IDD_FOLDER_PAGE, FolderPageProc},
    {"group", IDD_GROUP_PAGE, GroupPageProc},
    {"progress", IDD_PROGRESS_PAGE, ProgressPageProc},
};

struct TProtocolCase {
    int PageIndex;
    UINT Code;
    const char* CodeName;
    bool Handled;
    LONG_PTR Answer;  // checked when handled
    LPARAM Buttons;   // PSM_SETWIZBUTTONS sent, or NoButtonsSet
};

constexpr LPARAM BackNext = PSWIZB_BACK | PSWIZB_NEXT;
// The rows that only navigate. Not here: Cancel on the pages that ask first (a question box;
// see ConfirmExit below), and what the later pages do on top of navigating.
const TProtocolCase ProtocolCases[] = {
    {0, PSN_SETACTIVE, "PSN_SETACTIVE", true, 0, PSWIZB_NEXT},
    {0, PSN_KILLACTIVE, "PSN_KILLACTIVE", true, 0, NoButtonsSet},
    {0, PSN_RESET, "PSN_RESET", true, 0, NoButtonsSet},
    {0, PSN_WIZNEXT, "PSN_WIZNEXT", false, 0, NoButtonsSet},
    {0, PSN_WIZBACK, "PSN_WIZBACK", false, 0, NoButtonsSet},
    {0, PSN_WIZFINISH, "PSN_WIZFINISH", false, 0, NoButtonsSet},
    {0, PSN_QUERYCANCEL, "PSN_QUERYCANCEL", false, 0, NoButtonsSet},
    {1, PSN_SETACTIVE, "PSN_SETACTIVE", true, 0, BackNext},
    {1, PSN_KILLACTIVE, "PSN_KILLACTIVE", true, 0, NoButtonsSet},
    {1, PSN_RESET, "PSN_RESET", true, 0, NoButtonsSet},
    {1, PSN_WIZNEXT, "PSN_WIZNEXT", false, 0, NoButtonsSet},
    {1, PSN_WIZBACK, "PSN_WIZBACK", false, 0, NoButtonsSet},
    {1, PSN_QUERYCANCEL, "PSN_QUERYCANCEL", false, 0, NoButtonsSet},
    {2, PSN_SETACTIVE, "PSN_SETACTIVE", true, 0, BackNext},
    {2, PSN_KILLACTIVE, "PSN_KILLACTIVE", true, 0, NoButtonsSet},
    {2, PSN_RESET, "PSN_RESET", true, 0, NoButtonsSet},
    {2, PSN_WIZBACK, "PSN_WIZBACK", false, 0, NoButtonsSet},
    {3, PSN_SETACTIVE, "PSN_SETACTIVE", true, 0, BackNext},
    {3, PSN_KILLACTIVE, "PSN_KILLACTIVE", true, 0, NoButtonsSet},
    {3, PSN_RESET, "PSN_RESET", true, 0, NoButtonsSet},
    {3, PSN_WIZNEXT, "PSN_WIZNEXT", false, 0, NoButtonsSet},
    {4, PSN_RESET, "PSN_RESET", true, 0, NoButtonsSet},
    {4, PSN_WIZFINISH, "PSN_WIZFINISH", false, 0, NoButtonsSet},
};

TEST_F(PageProtocol, EveryPageInitialisesAndAnswersTheNavigationTable) {
    // The wizard's own table holds the pages in this order.
    ASSERT_EQ(WizardPageCount, std::size(Pages));
    for (size_t i = 0; i < WizardPageCount; ++i) {
        EXPECT_EQ(WizardPages[i].TemplateId, Pages[i].TemplateId) << Pages[i].Name;
        EXPECT_EQ(WizardPages[i].PageProc, Pages[i].Proc) << Pages[i].Name;
    }
    HWND pages[std::size(Pages)] = {};
    for (size_t i = 0; i < std::size(Pages); ++i) {
        pages[i] = CreatePage(Pages[i].TemplateId, Pages[i].Proc);
        ASSERT_NE(pages[i], nullptr);
        const PROPSHEETPAGEA_V1 record = RecordOf(Pages[i].TemplateId, Pages[i].Proc);
        EXPECT_EQ(Pages[i].Proc(pages[i], WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record)),
                  TRUE)
            << Pages[i].Name;
        EXPECT_EQ(&SessionOf(pages[i]), &FSession) << Pages[i].Name;
        EXPECT_EQ(GetParent(pages[i]), FSheet);
    }
    for (const TProtocolCase& c : ProtocolCases) {
        const TPage& page = Pages[c.PageIndex];
        SCOPED_TRACE(std::string(page.Name) + " page, " + c.CodeName);
        TUnexpectedQuestionWatch watch;
        const INT_PTR handled = Notify(pages[c.PageIndex], page.Proc, c.Code);
        const LONG_PTR answer = GetWindowLongPtrA(pages[c.PageIndex], DWLP_MSGRESULT);
        EXPECT_FALSE(watch.QuestionAsked());
        EXPECT_EQ(handled != FALSE, c.Handled);
        EXPECT_EQ(answer, c.Handled ? c.Answer : Untouched);
        EXPECT_EQ(LastButtons, c.Buttons);
    }
    for (HWND page : pages)
        DestroyWindow(page);
}

TEST_F(PageProtocol, ProgressPageIsHeldUntilTheInstallHasFinished) {
    HWND page = CreatePage(IDD_PROGRESS_PAGE, ProgressPageProc);
    ASSERT_NE(page, nullptr);
    FSession.InstallFinished = false;
    EXPECT_TRUE(Notify(page, ProgressPageProc, PSN_KILLACTIVE));
    EXPECT_EQ(GetWindowLongPtrA(page, DWLP_MSGRESULT), 1);
    FSession.InstallFinished = true;
    EXPECT_TRUE(Notify(page, ProgressPageProc, PSN_KILLACTIVE));
    EXPECT_EQ(GetWindowLongPtrA(page, DWLP_MSGRESULT), 0);
    DestroyWindow(page);
}

// Answers the next exit confirmation of this process with `button`, checking its text and
// caption first; `seen` tells whether the box looked right.
std::thread AnswerConfirmation(int button, std::atomic<bool>& seen) {
    return std::thread([button, &seen]() {
        for (int i = 0; i < 400; ++i) {
            HWND box = FindWindowA("#32770", "Lunar Tapestry Setup");
            char text[128] = {};
            if (box && GetDlgItemTextA(box, 0xFFFF, text, sizeof(text)) && GetDlgItem(box, IDOK) &&
                GetDlgItem(box, IDCANCEL)) {
                seen = std::string(text) == "Are you sure you want to exit?";
                PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
                return;
            }
            Sleep(25);
        }
    });
}

TEST_F(PageProtocol, ExitConfirmationLetsTheWizardEndOnOkOnly) {
    HWND page = CreatePage(IDD_FOLDER_PAGE, FolderPageProc);
    ASSERT_NE(page, nullptr);
    const struct {
        int Button;
        bool ConfirmExitResult;
        LONG_PTR Answer;  // 0 lets the wizard be cancelled, 1 keeps it open
    } cases[] = {{IDOK, true, 0}, {IDCANCEL, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button == IDOK ? "OK" : "Cancel");
        std::atomic<bool> seen = false;
        std::thread answerer = AnswerConfirmation(c.Button, seen);
        EXPECT_EQ(ConfirmExit(page), c.ConfirmExitResult);
        answerer.join();
        EXPECT_TRUE(seen);

        std::thread pageAnswerer = AnswerConfirmation(c.Button, seen);
        // The page returns its answer too: 0 means "not handled", which the sheet reads as 0.
        EXPECT_EQ(Notify(page, FolderPageProc, PSN_QUERYCANCEL), c.Answer);
        pageAnswerer.join();
        EXPECT_EQ(GetWindowLongPtrA(page, DWLP_MSGRESULT), c.Answer);
    }
    DestroyWindow(page);
}

TEST_F(PageProtocol, ReadDlgTextTakesAtMost260Characters) {
    HWND page = CreatePage(IDD_FOLDER_PAGE, FolderPageProc);
    ASSERT_NE(page, nullptr);
    const std::string long300(300, 'a');
    const struct {
        std::string Typed;
        std::string Read;
    } cases[] = {
        {"", ""},
        {"C:\\Program Files\\Lunar tapestry", "C:\\Program Files\\Lunar tapestry"},
        {std::string(260, 'a'), std::string(260, 'a')},
        {long300, std::string(260, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Typed.size()) + " characters");
        ASSERT_TRUE(SetDlgItemTextA(page, IDC_FOLDER_EDIT, c.Typed.c_str()));
        EXPECT_EQ(ReadDlgText(page, IDC_FOLDER_EDIT), c.Read);
    }
    DestroyWindow(page);
}

TEST_F(PageProtocol, LicencePageShowsTheDocumentReadOnly) {
    ASSERT_TRUE(LoadLicenceResource(MAKEINTRESOURCEA(IDR_LICENCE_RTF), FSession.Licence));
    HWND page = CreatePage(IDD_LICENCE_PAGE, LicencePageProc);
    ASSERT_NE(page, nullptr);
    HWND control = GetDlgItem(page, IDC_LICENCE_TEXT);
    ASSERT_NE(control, nullptr);
    char text[64] = {};
    GetWindowTextA(control, text, sizeof(text));
    EXPECT_EQ(std::string(text).rfind("LUNAR TAPESTRY SCREEN SAVER", 0), 0u) << text;
    EXPECT_TRUE(GetWindowLongPtrA(control, GWL_STYLE) & ES_READONLY);
    DestroyWindow(page);
}

}  // namespace
