// The boundary between the banner control and the ad library "advert.dll": the
// drawing surface, the context block, the callbacks and the signatures of the
// library's fourteen exports. Plain C types only, so that the library can be
// built apart from the program, in C or C++. Where the library's convention has
// a 32-bit slot for an address, the slot is pointer-sized here.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The device context of the banner's off-screen bitmap: Height rows of Width
// pixels, each a 32-bit 0xFFRRGGBB (the library writes the alpha byte as 0xFF),
// rows Stride bytes apart. Valid only during the "_Paint" call that gets it.
typedef struct TAdSurface {
  uint32_t* Pixels;
  int32_t Width;
  int32_t Height;
  int32_t Stride;
} TAdSurface;

// Passed by address as the first argument of every call. Before start-up the
// control sets the first word to the address of a pointer-sized cell of its own
// and the second to 0; from then on the contents belong to the library.
typedef struct TAdContext {
  uintptr_t Words[2];
} TAdContext;

// A callback gets the user data it was registered with. The library may call
// it from any thread, also from one of its own.
typedef void (*TAdCallback)(void* userData);

// Results: only the low 16 bits count; non-zero is success.
typedef int32_t (*TAdStartup)(TAdContext* context, void* module, intptr_t reserved,
                              int32_t programId, uint8_t size, uint32_t optionMask);
typedef int32_t (*TAdPaint)(TAdContext* context, TAdSurface* surface, intptr_t reserved1,
                            intptr_t reserved2);
typedef int32_t (*TAdOnClick)(TAdContext* context);
typedef int32_t (*TAdSetCallback)(TAdContext* context, TAdCallback callback, void* userData);
typedef int32_t (*TAdSetValue)(TAdContext* context, int32_t value);
typedef int32_t (*TAdIsConnectOkay)(TAdContext* context, int32_t* state);
// state: 0xFFFF for up, 0 for down.
typedef int32_t (*TAdSetNetworkState)(TAdContext* context, uint16_t state);
typedef int32_t (*TAdShutdown)(TAdContext* context);
// "_RetryConnect", "_SetProxy" and "_debugTriggerEvent": exported, never called.
typedef void (*TAdUnused)(void);

#ifdef __cplusplus
}
#endif
