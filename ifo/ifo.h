// Our IFO reader library: the ten calls the tool makes to learn about the
// title sets of a DVD-Video disc from their information files (VTS_xx_0.IFO).
#pragma once

#include <cstdint>

extern "C" {

// Names an open title-set information file; 0 means the file did not open.
typedef std::uint32_t IfoHandle;

// Playing time of a program chain. The block belongs to the caller after the
// call and is released with free() (null allowed; this reader gives null).
struct PgcTime {
  std::uint8_t hours;    // plain number, from the BCD byte
  std::uint8_t minutes;  // plain number, from the BCD byte
  std::uint8_t reserved[2];
  void* block;
};

// Open flags (bits of OpenFlags).
enum : std::int32_t {
  IFO_USE_BACKUP = 4,  // read the .BUP of the same name when the .IFO fails
  IFO_STRICT = 128,    // reject files with out-of-limit counts or broken tables
};

bool aspi_Init(void);
void aspi_Done(void);
IfoHandle ifoOpen(const char* path, std::int32_t flags);
int ifoGetNumPGCI(IfoHandle handle);
int ifoGetPGCIInfo(IfoHandle handle, int chain, PgcTime* time);
const char* ifoGetVideoDesc(IfoHandle handle);
int ifoGetNumAudio(IfoHandle handle);
const char* ifoGetAudioDesc(IfoHandle handle, int stream);
int ifoGetNumSubPic(IfoHandle handle);
const char* ifoGetSubPicDesc(IfoHandle handle, int stream);

}  // extern "C"
