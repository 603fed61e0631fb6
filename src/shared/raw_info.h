/* Everything the raw file reader takes from a .qrf file's directories.
 *
 * RAW_INFO is filled by the reader (qrf_reader.h) and read by the engine
 * interface (shooting information, camera picture settings), the development
 * runs (sensor geometry, crop, CFA arrangement, black levels, GainControl,
 * white-balance sources) and the Exif builder, which copies the entry lists
 * of the Exif directory and the maker note into output files.
 *
 * Conventions:
 * - Every kept tag has a presence flag (1 = the tag was in the directory).
 *   A missing optional tag leaves its flag and value at 0.
 * - Numbers are in machine order. Texts are zero-terminated and cut to their
 *   field size including the terminator (a 32-byte field keeps 31 characters).
 * - The four entry lists own their entries and every entry's value copy;
 *   call RawInfoFreeLists before the record is freed or filled again.
 *
 * The header is plain C so that the engine interface header can include it.
 */
#ifndef LUMIDESK_ENGINE_RAW_INFO_H
#define LUMIDESK_ENGINE_RAW_INFO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RAW_PATH_CAPACITY 260   /* 259 characters and the terminator */

/* TIFF field types as the raw files use them. */
#define RAW_TYPE_BYTE 1
#define RAW_TYPE_ASCII 2
#define RAW_TYPE_SHORT 3
#define RAW_TYPE_LONG 4
#define RAW_TYPE_RATIONAL 5
#define RAW_TYPE_UNDEFINED 7
#define RAW_TYPE_SLONG 9
#define RAW_TYPE_SRATIONAL 10

/* Kept values with their presence flags. */
typedef struct RAW_U8 { uint8_t present; uint8_t value; } RAW_U8;
typedef struct RAW_U16 { uint8_t present; uint16_t value; } RAW_U16;
typedef struct RAW_U32 { uint8_t present; uint32_t value; } RAW_U32;
typedef struct RAW_RATIONAL { uint8_t present; uint32_t num; uint32_t den; } RAW_RATIONAL;
typedef struct RAW_SRATIONAL { uint8_t present; int32_t num; int32_t den; } RAW_SRATIONAL;

/* One directory entry as it stood in the file.
 * value: for a value of at most 4 bytes, a tag the reader keeps holds its
 *   converted number (a SHORT as its 16-bit value); any other tag holds the
 *   entry's last four bytes read as one 32-bit number in the file's byte
 *   order. For a longer value it holds the offset from the file start.
 * data: owned copy of the complete value (valueSize bytes) for values longer
 *   than 4 bytes, SHORT/LONG/SLONG/RATIONAL/SRATIONAL units converted to
 *   machine order, texts and byte blocks unchanged; NULL otherwise. */
typedef struct RAW_ENTRY {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
    uint32_t valueSize;
    uint8_t* data;
} RAW_ENTRY;

/* All entries of one directory in file order. */
typedef struct RAW_ENTRY_LIST {
    uint32_t count;
    RAW_ENTRY* entries;
} RAW_ENTRY_LIST;

/* IFD0: the small RGB thumbnail and the pointers to the other directories. */
typedef struct RAW_IFD0 {
    uint16_t entryCount;
    RAW_U32 newSubfileType;          /* 254 */
    RAW_U32 imageWidth;              /* 256 */
    RAW_U32 imageLength;             /* 257 */
    uint8_t hasBitsPerSample;        /* 258 */
    uint16_t bitsPerSample[3];
    RAW_U16 compression;             /* 259 */
    RAW_U16 photometric;             /* 262 */
    uint8_t hasImageDescription;     /* 270 */
    char imageDescription[32];
    uint8_t hasMake;                 /* 271 */
    char make[24];
    uint8_t hasModel;                /* 272 */
    char model[48];
    RAW_U32 stripOffsets;            /* 273: offset of the RGB thumbnail */
    RAW_U16 orientation;             /* 274 */
    RAW_U16 samplesPerPixel;         /* 277 */
    RAW_U32 rowsPerStrip;            /* 278 */
    RAW_U32 stripByteCounts;         /* 279 */
    RAW_RATIONAL xResolution;        /* 282 */
    RAW_RATIONAL yResolution;        /* 283 */
    RAW_U16 planarConfiguration;     /* 284 */
    RAW_U16 resolutionUnit;          /* 296 */
    uint8_t hasSoftware;             /* 305 */
    char software[32];
    uint8_t hasDateTime;             /* 306 */
    char dateTime[20];
    RAW_U32 subIfds;                 /* 330: offset of the raw image directory */
    RAW_U32 exifIfdPointer;          /* 34665: offset of the Exif directory */
    uint8_t hasDateTimeOriginal;     /* 36867 */
    char dateTimeOriginal[20];
    uint8_t hasStandardId;           /* 37398: TIFF/EP StandardID */
    uint8_t standardId[4];
} RAW_IFD0;

/* The raw image directory: sensor geometry and data format. */
typedef struct RAW_IMAGE_DIR {
    uint16_t entryCount;
    RAW_U32 newSubfileType;          /* 254 */
    RAW_U32 imageWidth;              /* 256: sensor width W */
    RAW_U32 imageLength;             /* 257: sensor height H */
    RAW_U16 bitsPerSample;           /* 258: 12 */
    RAW_U16 compression;             /* 259: 32769, packed 12-bit */
    RAW_U16 photometric;             /* 262: 32803, colour filter array */
    RAW_U32 stripOffsets;            /* 273: offset of the sensor data */
    RAW_U16 samplesPerPixel;         /* 277 */
    RAW_U32 rowsPerStrip;            /* 278 */
    RAW_U32 stripByteCounts;         /* 279 */
    RAW_RATIONAL xResolution;        /* 282 */
    RAW_RATIONAL yResolution;        /* 283 */
    RAW_U16 planarConfiguration;     /* 284 */
    RAW_U16 resolutionUnit;          /* 296 */
    RAW_U32 cfaRepeatPatternDim;     /* 33421: the 4 value bytes in file byte order */
    RAW_U32 cfaPattern;              /* 33422: the 4 pattern bytes in file order, read
                                        big-endian; 0x01000201 is arrangement 1 */
} RAW_IMAGE_DIR;

/* The Exif directory: shooting data. */
typedef struct RAW_EXIF_DIR {
    uint16_t entryCount;
    RAW_RATIONAL exposureTime;       /* 33434 */
    RAW_U16 exposureProgram;         /* 34850 */
    RAW_U16 isoSpeedRatings;         /* 34855 */
    uint8_t hasExifVersion;          /* 36864 */
    uint8_t exifVersion[4];          /* e.g. "0220" */
    uint32_t exifVersionNumber;      /* its decimal value, e.g. 220 */
    uint8_t hasDateTimeOriginal;     /* 36867: YYYY:MM:DD HH:MM:SS */
    char dateTimeOriginal[20];
    uint8_t hasDateTimeDigitized;    /* 36868 */
    char dateTimeDigitized[20];
    RAW_SRATIONAL exposureBias;      /* 37380 */
    RAW_U16 meteringMode;            /* 37383 */
    RAW_U16 lightSource;             /* 37384 */
    RAW_U16 flash;                   /* 37385 */
    RAW_U32 makerNote;               /* 37500: offset of the maker note */
    uint32_t makerNoteCount;         /*        and its entry's count (bytes) */
    RAW_U16 colorSpace;              /* 40961 */
    RAW_U32 pixelXDimension;         /* 40962 */
    RAW_U32 pixelYDimension;         /* 40963 */
    RAW_U8 fileSource;               /* 41728 */
    RAW_U8 sceneType;                /* 41729 */
    RAW_U16 customRendered;          /* 41985 */
    RAW_U16 exposureMode;            /* 41986 */
    RAW_U16 whiteBalance;            /* 41987: 0 auto */
    RAW_U16 sceneCaptureType;        /* 41990 */
    RAW_U16 gainControl;             /* 41991: the noise filters need value 2 */
} RAW_EXIF_DIR;

/* The maker note: the camera's own directory. */
typedef struct RAW_MAKER_NOTE {
    char signature[6];               /* "ORVEL" and a zero byte */
    uint8_t signatureTail[2];        /* read and ignored */
    uint16_t entryCount;
    RAW_U16 tag0201;                 /* kept only */
    RAW_U16 colourMode;              /* 0x0203: 0 colour, 1 monochrome */
    RAW_U16 monoFilter;              /* 0x0206: 0 none, 1 green, 2 yellow, 3 orange, 4 red */
    uint8_t hasCameraName;           /* 0x0209 */
    char cameraName[32];
    uint8_t hasTag020A;              /* 0x020A, kept only */
    char tag020A[32];
    RAW_U32 imageWidth;              /* 0x020B */
    RAW_U32 imageHeight;             /* 0x020C */
    uint8_t hasTag020D;              /* 0x020D, kept only */
    char tag020D[13];
    uint8_t hasPreview;              /* 0x0280: embedded 640 x 424 JPEG */
    uint32_t previewOffset;
    uint32_t previewLength;          /*         the entry's count */
    uint8_t hasActiveArea;           /* 0x0400: left, top, unused, height (big-endian) */
    uint16_t activeArea[4];
    uint8_t hasBlackLevels;          /* 0x0401: red, green on red rows, green on
                                        blue rows, blue (file byte order) */
    uint32_t blackLevels[4];
    uint8_t hasPictureSettings;      /* 0x0480: [1] contrast, [2] edge enhance,
                                        [3] saturation, [4] tint, [5] noise
                                        reduction, codes 129..133 (big-endian) */
    uint16_t pictureSettings[6];
    uint8_t hasThumbGeometry;        /* 0x0D00: [2] rows above the picture,
                                        [3] picture width, [4] picture height */
    uint32_t thumbGeometry[5];
    uint8_t hasTag0E80;              /* 0x0E80, kept only */
    uint32_t tag0E80Size;
    uint8_t tag0E80[1024];
} RAW_MAKER_NOTE;

typedef struct RAW_INFO {
    char path[RAW_PATH_CAPACITY];

    /* Header */
    char byteOrder[2];               /* "MM" or "II" */
    uint16_t version;                /* 42 */
    uint32_t ifd0Offset;

    RAW_IFD0 ifd0;
    RAW_IMAGE_DIR rawDir;
    RAW_EXIF_DIR exif;
    RAW_MAKER_NOTE makerNote;

    /* Every entry of each directory, in file order. */
    RAW_ENTRY_LIST ifd0List;
    RAW_ENTRY_LIST rawList;
    RAW_ENTRY_LIST exifList;
    RAW_ENTRY_LIST makerList;

    /* Sensor geometry */
    uint32_t sensorWidth;            /* W */
    uint32_t rowLength;              /* L: W rounded up to a multiple of 10 */
    uint32_t sensorHeight;           /* H */
    uint32_t sensorOffset;           /* offset of the packed sensor data */
} RAW_INFO;

/* What the first call of the two-call thumbnail read learns and the second
 * call uses: the IFD0 thumbnail geometry of maker-note tag 0x0D00 ([2] rows
 * above the picture, [3] picture width, [4] picture height) and the offset
 * of the IFD0 RGB strip. */
typedef struct RAW_THUMB_INFO {
    uint32_t geometry[5];
    uint32_t stripOffset;
} RAW_THUMB_INFO;

/* The camera's picture settings as recorded in the maker note, converted to
 * the parameter record's units: contrast, edge enhance, saturation and tint
 * -2..+2 (code - 131), noise reduction 0..4 (code - 129); a code outside
 * 129..133 gives 0. */
typedef struct PICTURE_SETTINGS {
    uint8_t hasColourMode;
    int32_t colourMode;              /* 0 colour, 1 monochrome */
    uint8_t hasMonoFilter;
    int32_t monoFilter;              /* 0 none, 1 green, 2 yellow, 3 orange, 4 red */
    uint8_t hasSettings;             /* tag 0x0480 present */
    int32_t contrast;
    int32_t edgeEnhance;
    int32_t saturation;
    int32_t tint;
    int32_t noiseReduction;
} PICTURE_SETTINGS;

/* Frees the four entry lists and their value copies and empties them. */
void RawInfoFreeLists(RAW_INFO* info);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif  /* LUMIDESK_ENGINE_RAW_INFO_H */
