#pragma once
// Modal dialogs from a dialog template:
//   class MyDialog : public winfw::Dialog {
//   public:
//       MyDialog() : Dialog(102) {}
//       BOOL OnInitDialog() override;     // call Dialog::OnInitDialog() first
//       void OnOK() override;             // Dialog::OnOK() exchanges data and ends with IDOK
//       void DoDataExchange(winfw::DataExchange& dx) override { winfw::DDX_Check(dx, 1011, flag); }
//       const winfw::MessageMap* GetMessageMap() const override;   // chain to &Dialog::messageMap
//   };
//   INT_PTR result = MyDialog().DoModal();  // IDOK, IDCANCEL, or -1 when it cannot be created
// Messages go through the message map like any winfw window; Default() gives the platform's
// dialog processing (WM_PAINT included). OK and Cancel buttons, Escape and the close box reach
// OnOK/OnCancel unless the map lists them. A template that is not visible and has no owner
// is centred on the screen before OnInitDialog.
#include "winfw/window.h"

namespace winfw {

class Dialog;

struct DataExchange {
    Dialog& dialog;
    bool saveAndValidate;  // true: from the controls into the fields
};

// Toward the control 0, 1 and 2 become the check state and any other value is first replaced by
// 0 in the field; back from the control the field receives the check state.
void DDX_Check(DataExchange& dx, int controlId, int& value);

class Dialog : public Window {
public:
    explicit Dialog(int templateId, HWND owner = nullptr);

    INT_PTR DoModal();
    bool UpdateData(bool saveAndValidate);
    void EndDialog(INT_PTR result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange& dx);

    static const MessageMap messageMap;

protected:
    LRESULT unmapped(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static INT_PTR CALLBACK dialogProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

    int templateId_;
    HWND owner_;
};

}  // namespace winfw
