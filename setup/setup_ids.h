// Resource numbers shared by setup.rc and the code.
#pragma once

#define IDD_SETUP 102
#define IDI_SETUP 128
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
