// The host window: its class, its window, and the default handling of WM_CLOSE.

#include <windows.h>

#include <gtest/gtest.h>

#include "HostWindow.h"
#include "ModuleInstance.h"
#include "ProductTexts.h"

namespace {

TEST(HostWindow, IsAVisibleCaptionedPopupOfItsOwnClass) {
    ASSERT_EQ(FindWindowA(HostWindowClass, nullptr), nullptr) << "another setup is running";
    HWND window = CreateHostWindow(false);
    ASSERT_NE(window, nullptr);

    WNDCLASSA windowClass = {};
    ASSERT_TRUE(GetClassInfoA(ModuleInstance, HostWindowClass, &windowClass));
    EXPECT_EQ(windowClass.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(windowClass.hbrBackground, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(windowClass.hCursor, nullptr);
    EXPECT_NE(windowClass.hIcon, nullptr) << "MAINICON";
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    EXPECT_EQ(windowClass.cbWndExtra, 0);

    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    const DWORD wanted = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ(title, "Lunar Tapestry Setup");
    EXPECT_EQ(GetParent(window), nullptr);
    // This is what a second instance finds.
    EXPECT_EQ(FindWindowA(HostWindowClass, nullptr), window);

    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window)) << "WM_CLOSE gets the default handling: destroyed";
}

// The silent setup's marker: never shown, yet what a wizard's start looks for (by class, hidden
// windows included); and it yields to a setup that runs already, wizard or silent.
TEST(HostWindow, TheSilentMarkerIsHiddenAndTheRuleHoldsBothWays) {
    ASSERT_EQ(FindWindowA(HostWindowClass, nullptr), nullptr) << "another setup is running";
    HWND marker = nullptr;
    ASSERT_EQ(CreateHiddenHostWindow(marker), THostMarker::Created);
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(IsWindowVisible(marker));
    EXPECT_EQ(GetWindowLongPtrA(marker, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(FindWindowA(HostWindowClass, nullptr), marker) << "what a wizard's start finds";

    HWND second = reinterpret_cast<HWND>(1);
    EXPECT_EQ(CreateHiddenHostWindow(second), THostMarker::AnotherRunning);
    EXPECT_EQ(second, nullptr);
    DestroyWindow(marker);

    // A wizard's visible host window counts the same.
    HWND wizard = CreateWindowExA(0, HostWindowClass, HostWindowClass, WS_POPUP | WS_VISIBLE, 0, 0,
                                  0, 0, nullptr, nullptr, ModuleInstance, nullptr);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(CreateHiddenHostWindow(second), THostMarker::AnotherRunning);
    DestroyWindow(wizard);

    ASSERT_EQ(CreateHiddenHostWindow(marker), THostMarker::Created) << "once nothing runs";
    DestroyWindow(marker);
    // As a fresh process has it: a wizard's start registers the class itself.
    UnregisterClassA(HostWindowClass, ModuleInstance);
}

}  // namespace
