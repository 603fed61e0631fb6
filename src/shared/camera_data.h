// Camera colour science as the raw development core and the colour pass use it:
// the 157592-byte camera data block read from the camera parameter file.
// The layout is fixed (offsets below); the block is read and written field by
// field, never by casting file bytes onto it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)

// A three-dimensional camera colour table, 29516 bytes.
typedef struct CAM_COLOUR_TABLE {
    int32_t nodeCount;               // 2..17 (the file allows 1..17)
    uint16_t nodePos[17];            // increasing, 0..4095 input scale; first nodeCount used
    uint16_t nodes[17 * 17 * 17 * 3];  // entry (a, b, c) at 867 a + 51 b + 3 c
} CAM_COLOUR_TABLE;

// The camera data block, 157592 bytes.
typedef struct CAMERA_DATA {
    char cameraName[18];             // 0
    char cameraId[12];               // 18
    uint8_t unused30[2];             // 30
    double gains[4];                 // 32
    uint16_t curves[4][4096];        // 64, 8256, 16448, 24640
    double matrix1[9];               // 32832
    double matrix2[9];               // 32904
    double vector1[3];               // 32976
    double vector2[3];               // 33000
    CAM_COLOUR_TABLE table1;         // 33024
    CAM_COLOUR_TABLE table2;         // 62540
    uint16_t toneTable[32768];       // 92056
} CAMERA_DATA;

#pragma pack(pop)

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(CAM_COLOUR_TABLE) == 29516, "camera colour table size");
static_assert(offsetof(CAMERA_DATA, gains) == 32, "gains offset");
static_assert(offsetof(CAMERA_DATA, curves) == 64, "curves offset");
static_assert(offsetof(CAMERA_DATA, matrix1) == 32832, "matrix 1 offset");
static_assert(offsetof(CAMERA_DATA, matrix2) == 32904, "matrix 2 offset");
static_assert(offsetof(CAMERA_DATA, vector1) == 32976, "vector 1 offset");
static_assert(offsetof(CAMERA_DATA, vector2) == 33000, "vector 2 offset");
static_assert(offsetof(CAMERA_DATA, table1) == 33024, "table 1 offset");
static_assert(offsetof(CAMERA_DATA, table2) == 62540, "table 2 offset");
static_assert(offsetof(CAMERA_DATA, toneTable) == 92056, "tone table offset");
static_assert(sizeof(CAMERA_DATA) == 157592, "camera data block size");
#endif
