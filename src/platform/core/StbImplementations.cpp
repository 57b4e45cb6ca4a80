// The stb libraries' code, for a build without Debian's prebuilt libstb (the browser build).
// Everywhere else the headers are declarations only.
#ifdef PP_STB_IMPLEMENTATIONS
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>
#include <stb_vorbis.h> // holds its decoder unless STB_VORBIS_HEADER_ONLY is defined
#endif
