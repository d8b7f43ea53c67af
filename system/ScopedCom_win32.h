#pragma once
// Owners of COM resources: an interface pointer released exactly once, the calling thread's
// COM apartment, uninitialized only when this owner initialized it, and an automation string.
// Declared in acquisition order, they release in reverse.

#include <objbase.h>
#include <oleauto.h>

template <class T>
class TComPtr {  // one COM interface, released exactly once
public:
    TComPtr() = default;
    ~TComPtr() {
        if (FPointer)
            FPointer->Release();
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    T* operator->() const { return FPointer; }
    T* Get() const { return FPointer; }
    explicit operator bool() const { return FPointer != nullptr; }
    void** Receive() { return reinterpret_cast<void**>(&FPointer); }  // out-parameter

private:
    T* FPointer = nullptr;
};

class TComApartment {  // COM for the calling thread, uninitialized only if it was initialized
public:
    TComApartment() : FReady(SUCCEEDED(CoInitialize(nullptr))) {}
    ~TComApartment() {
        if (FReady)
            CoUninitialize();
    }
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;

private:
    bool FReady;
};

class TAutomationText {  // one BSTR (null when its allocation failed), freed exactly once
public:
    explicit TAutomationText(BSTR text) : FText(text) {}
    ~TAutomationText() { SysFreeString(FText); }  // null is allowed
    TAutomationText(const TAutomationText&) = delete;
    TAutomationText& operator=(const TAutomationText&) = delete;
    BSTR Get() const { return FText; }
    // A variant that borrows the text: the owner outlives it, and nothing clears it.
    VARIANT AsVariant() const {
        VARIANT value = {};  // VT_EMPTY
        value.vt = VT_BSTR;
        value.bstrVal = FText;
        return value;
    }

private:
    BSTR FText;
};
