#include "saver/resource_pictures.h"

#include <windows.h>

// A bitmap resource holds the BMP file without its 14-byte file header, which is exactly the
// form the Scene reads; the bytes stay mapped for the life of the process.
PictureBytes ResourcePictures::find(int number) const {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(number), MAKEINTRESOURCEA(2));  // RT_BITMAP
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return {};
    const void* data = LockResource(loaded);
    DWORD size = SizeofResource(module, found);
    if (!data || size == 0) return {};
    return {static_cast<const std::uint8_t*>(data), size};
}
