// Makes a key under HKEY_CURRENT_USER readable but not writable by anyone, so that a test sees
// what a program does when the system refuses to store a setting there:
//   read_only_key "Control Panel\Desktop"
// Exit status 0 when the key can no longer be opened for writing, 1 otherwise.
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_only_key <key under HKEY_CURRENT_USER>\n");
        return 2;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, argv[1], 0, WRITE_DAC, &key) != ERROR_SUCCESS) {
        std::fprintf(stderr, "read_only_key: cannot open %s\n", argv[1]);
        return 1;
    }
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    // A protected list with one entry: everyone may read.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly,
                                                              nullptr) ||
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly) != ERROR_SUCCESS) {
        std::fprintf(stderr, "read_only_key: cannot change the access of %s\n", argv[1]);
        return 1;
    }
    LocalFree(readOnly);
    RegCloseKey(key);
    if (RegOpenKeyExA(HKEY_CURRENT_USER, argv[1], 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        std::fprintf(stderr, "read_only_key: %s can still be written\n", argv[1]);
        RegCloseKey(key);
        return 1;
    }
    return 0;
}
