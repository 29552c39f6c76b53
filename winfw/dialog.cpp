#include "winfw/dialog.h"

#include <cstring>

namespace winfw {

const MessageMap Dialog::messageMap{&Window::messageMap, {}};

void DDX_Check(DataExchange& dx, int controlId, int& value) {
    HWND control = GetDlgItem(dx.dialog.hwnd, controlId);
    if (dx.saveAndValidate) {
        value = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
    } else {
        if (value < 0 || value > 2) value = 0;
        SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

Dialog::Dialog(int templateId, HWND owner) : templateId_(templateId), owner_(owner) {}

INT_PTR Dialog::DoModal() {
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_), owner_, dialogProc,
                           reinterpret_cast<LPARAM>(this));
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx{*this, saveAndValidate};
    DoDataExchange(dx);
    return true;
}

void Dialog::EndDialog(INT_PTR result) {
    ::EndDialog(hwnd, result);
}

void Dialog::DoDataExchange(DataExchange&) {}

BOOL Dialog::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

void Dialog::OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT Dialog::unmapped(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return 0;
        }
    }
    return Window::unmapped(message, wParam, lParam);
}

namespace {
// The dialog manager shows a visible template's window only after WM_INITDIALOG, so the style
// must be read from the template itself. An extended template starts with version 1 and
// signature 0xFFFF and has its style at byte 12.
bool templateIsVisible(int templateId) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(templateId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes || SizeofResource(instance, found) < sizeof(DLGTEMPLATE)) return false;
    WORD head[2];
    std::memcpy(head, bytes, sizeof head);
    DWORD style;
    std::memcpy(&style, bytes + (head[0] == 1 && head[1] == 0xFFFF ? 12 : 0), sizeof style);
    return (style & WS_VISIBLE) != 0;
}

void centreOnScreen(HWND handle) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT box;
    GetWindowRect(handle, &box);
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    SetWindowPos(handle, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

// Only WM_INITDIALOG is handled here: it hands the window to the object and puts the library's
// window procedure in front of the dialog's own, which then supplies the default processing.
INT_PTR CALLBACK Dialog::dialogProc(HWND handle, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = reinterpret_cast<Dialog*>(lParam);
    dialog->attach(handle);
    dialog->superProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::windowProc)));
    if (!templateIsVisible(dialog->templateId_) && !GetWindow(handle, GW_OWNER)) centreOnScreen(handle);
    return dialog->OnInitDialog();
}

}  // namespace winfw
