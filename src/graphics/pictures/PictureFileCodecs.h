// Pictures made from and turned into files' bytes: the BMP decoder and writer
// over offscreen panes, the toolkit's own readers, and the hooks that hand them
// to the file items and the image's resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class DrawablePane;
struct RuntimeObject;

// A BMP file in memory as a new offscreen picture of depth 24 (one reference
// for the caller); nil for nil input or a file the decoder refuses.
DrawablePane* DecodeBMPToDrawable(const unsigned char* file, size_t size);
// The picture's pixels as a whole 24-bit BMP file at its resolutions; false for
// a picture without pixels.
bool EncodePictureAsBMP(RuntimeObject* picture, std::vector<uint8_t>* file);
// New Picture objects (one reference) read by gdk-pixbuf or GDK's XPM loader; nil on failure.
RuntimeObject* LoadPictureWithPixbuf(const char* path);
RuntimeObject* LoadXPMPicture(const char* path);

// Registers the picture makers of the file items and of 'BMP ' resources.
void InstallPictureFileHooks();
