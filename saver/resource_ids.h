#pragma once
// Resource and control numbers shared by the program and its resource script.
#define IDI_ZEPHYRINE 128
#define IDC_ARROWS 129
#define IDD_CONFIG 133
#define IDC_NODIRECT 1011
#define IDC_HOMEPAGE 1012
#define IDS_DESCRIPTION 1
