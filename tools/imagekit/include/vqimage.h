/* Declarations for the C sources of test images. An image is freestanding i386
   code: it reaches the host only through named entry points and declared
   shared-library functions, and holds no addresses in its data. */
#ifndef VQIMAGE_H
#define VQIMAGE_H

/* The function at offset 0 of the code, called by the loader. */
#define VQ_ENTRY __attribute__((section(".text.vqentry"), used, noinline))

typedef struct stringStorage stringStorage;

/* A string constant laid out as a string record in the data (UTF-8); the loader
   sets its buffer pointer. Use the variable's address as a stringStorage*. */
#define VQ_STRING(var, text)                                                                      \
  static struct {                                                                                 \
    int refCount;                                                                                 \
    int buffer;                                                                                   \
    int bufferSize;                                                                               \
    int length;                                                                                   \
    unsigned encoding;                                                                            \
    unsigned char lengthByte;                                                                     \
    char bytes[sizeof(text)];                                                                     \
  } var __attribute__((aligned(4), section(".vqstrings"), used)) = {                             \
      1, 0, (int)sizeof(text) + 1, (int)sizeof(text) - 1, 0x08000100u,                           \
      (unsigned char)(sizeof(text) - 1 > 255 ? 255 : sizeof(text) - 1), text}

#define VQ_STR(var) ((stringStorage*)&(var))

#endif
