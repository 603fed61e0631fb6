/* The development engine's interface: a flat set of operations over two
 * process-wide engine objects (the preview engine and the batch engine),
 * each returning an integer status code (0 = success).
 *
 * This header is plain C and can be included on its own by a C or C++ client.
 *
 * Ownership: buffers returned by the engine stay the engine's; buffers passed
 * in stay the caller's. Images handed out for display are blue-green-red,
 * bottom row first; 8-bit rows are padded to a multiple of 4 bytes.
 *
 * Checks of every operation, in this order: the engine exists (258), the
 * arguments (256), the file id (1280).
 */
#ifndef LUMIDESK_ENGINE_API_H
#define LUMIDESK_ENGINE_API_H

#include <stdint.h>

#include "shared/enhance_param.h"
#include "shared/raw_info.h"

#ifdef __cplusplus
extern "C" {
#endif

/* --- Status codes ------------------------------------------------------------ */

enum {
    ENG_OK = 0,
    ENG_BAD_ARGUMENT = 256,          /* a required pointer is null, an id is 0, a size is 0 */
    ENG_ALREADY_EXISTS = 257,        /* the engine (or a one-at-a-time reader or writer) exists */
    ENG_NOT_CREATED = 258,           /* the engine has not been created */
    ENG_OUT_OF_MEMORY = 272,
    ENG_READER_OPEN_FAILED = 288,    /* raw reader internal states, passed through */
    ENG_READER_CLOSE_FAILED = 289,
    ENG_READER_NO_FILE = 290,        /* raw reader: read, seek or position failure */
    ENG_CANNOT_OPEN = 291,           /* the raw file cannot be opened (missing or locked) */
    ENG_OUTPUT_REFUSED = 292,        /* batch output refused by the callback, or not created */
    ENG_STRUCTURE_ERROR = 512,       /* bad byte-order mark, bad directory chain, wrong format */
    ENG_FOREIGN_MAKER_NOTE = 513,    /* the maker note lacks the camera maker's signature */
    ENG_UNEXPECTED_TYPE = 514,       /* raw reader: value of an unexpected type */
    ENG_FINISH_FAILED_1100 = 769,    /* finishing stage failures (internal -1100 ... -1199) */
    ENG_FINISH_FAILED_1102 = 770,
    ENG_FINISH_FAILED_1103 = 772,
    ENG_FINISH_FAILED_1104 = 773,
    ENG_FINISH_FAILED_1105 = 774,    /* also: tone curve point count outside 2..10 */
    ENG_FINISH_FAILED_1199 = 775,
    ENG_FINISH_NOT_SET_UP = 776,
    ENG_CORE_FAILED_1000 = 848,      /* raw development core failures (internal -1000 ... -1099) */
    ENG_CORE_FAILED_1001 = 849,
    ENG_CORE_FAILED_1002 = 850,
    ENG_CORE_FAILED_1003 = 851,
    ENG_CORE_FAILED_1004 = 852,
    ENG_CORE_FAILED_1099 = 853,
    ENG_CORE_NOT_SET_UP = 854,       /* no camera handle for this file */
    ENG_CAMERA_FILE_FOREIGN = 855,   /* internal: camera parameter file failed its identity check */
    ENG_ALREADY_DEVELOPED = 856,
    ENG_PATH_TOO_LONG = 1024,        /* also: the small thumbnail cannot be read */
    ENG_FILE_ERROR = 1280,           /* unknown id, missing file object, read or decode failure */
    ENG_FINISH_RELEASE_FAILED = 1536,
    ENG_CORE_RELEASE_FAILED = 1538,
    ENG_JPEG_WRITE_FAILED = 1792,
    ENG_TIFF_WRITE_FAILED = 2048
};

/* Fixed sizes of the interface. */
enum {
    ENG_PATH_CAPACITY = 260,         /* engine paths: 259 characters and the terminator */
    ENG_IMAGE_WIDTH = 3008,          /* developed picture, landscape */
    ENG_IMAGE_HEIGHT = 2000,
    ENG_PREVIEW_WIDTH = 640,         /* embedded JPEG preview */
    ENG_PREVIEW_HEIGHT = 424,
    ENG_PREVIEW_ROW_BYTES = 640 * 3
};

/* --- Records ------------------------------------------------------------------ */

/* The visible part of the preview to render. */
typedef struct VIEW_REQUEST {
    int32_t x;          /* top-left corner in working-image pixels, counted from the top left */
    int32_t y;
    int32_t width;      /* size of the display buffer in screen pixels */
    int32_t height;
    int32_t zoom;       /* percent of the full 3008 x 2000 image, not 0 */
    int32_t rotation;   /* 0, 90, 180, 270 clockwise as the user interface counts; the
                           engine exchanges 90 and 270 in this record on entry */
} VIEW_REQUEST;

/* Where a render puts its result. */
typedef struct VIEW_OUTPUT {
    int32_t bitsPerSample;   /* 8 or 16, set by the caller */
    void* buffer;            /* engine-owned display buffer, set by the engine */
} VIEW_OUTPUT;

#pragma pack(push, 1)
/* Shooting information of a prepared file: each item is a one-byte presence
 * flag (1 = present) followed by its value, without padding (125 bytes).
 * Fields are unaligned: read them by value, do not take their addresses. */
typedef struct SHOOTING_INFO {
    uint8_t hasExposureTime;       /* Exif ExposureTime */
    uint32_t exposureTime[2];      /*   numerator, denominator */
    uint8_t hasExposureProgram;
    uint16_t exposureProgram;
    uint8_t hasExposureMode;
    uint16_t exposureMode;
    uint8_t hasExposureBias;       /* Exif ExposureBiasValue */
    int32_t exposureBias[2];
    uint8_t hasMeteringMode;
    uint16_t meteringMode;
    uint8_t hasIso;
    uint16_t iso;
    uint8_t hasDateTime;           /* "YYYY/MM/DD HH:MM:SS" from DateTimeOriginal */
    char dateTime[20];
    uint8_t hasLightSource;
    uint16_t lightSource;
    uint8_t hasFlash;
    uint16_t flash;
    uint8_t hasColorSpace;
    uint16_t colorSpace;
    uint8_t hasImageWidth;         /* maker note image width */
    int32_t imageWidth;
    uint8_t hasImageHeight;        /* maker note image height */
    int32_t imageHeight;
    uint8_t hasWhiteBalance;
    uint16_t whiteBalance;
    uint8_t hasColourMode;         /* maker note: 0 colour, 1 monochrome */
    uint16_t colourMode;
    uint8_t hasCameraName;         /* maker note camera name */
    char cameraName[32];
    uint8_t hasModel;              /* TIFF Model, first 14 characters */
    char model[15];
} SHOOTING_INFO;
#pragma pack(pop)

/* Called by the batch engine once the output file's size is known: stores a
 * pointer to the zero-terminated output path in *path and returns 0 to let
 * the file be written, nonzero to refuse. */
typedef int (*OutputPathCallback)(uint64_t fileSize, const char** path, void* thread);

/* One file of the Selection for the batch engine. */
typedef struct BATCH_JOB {
    char path[264];                                  /* raw file, at most 259 characters */
    unsigned char param[ENHANCE_PARAM_ENGINE_SIZE];  /* first 159520 bytes of an ENHANCE_PARAM */
    int32_t outputWidth;       /* unrotated landscape size, e.g. 3008 x 2000 */
    int32_t outputHeight;
    int32_t rotation;          /* 0, 90, 180, 270 */
    int32_t bitsPerSample;     /* 8 or 16 */
    int32_t fileFormat;        /* 1 Exif JPEG, anything else TIFF */
    int32_t jpegQuality;       /* quality level x 10 */
    int32_t embedProfile;      /* 1 = embed the output colour space's ICC profile */
    int32_t resolution;        /* dots per inch, both directions */
    char software[32];         /* "ORVEL Lumidesk 1.21" */
} BATCH_JOB;

/* The tool-parameter tree (a CDataBaseItem); opaque to C. */
#ifdef __cplusplus
}  /* extern "C" */
namespace lumidesk { class CDataBaseItem; }
typedef lumidesk::CDataBaseItem ENG_TOOL_TREE;
extern "C" {
#else
typedef struct ENG_TOOL_TREE ENG_TOOL_TREE;
#endif

/* --- Preview engine: lifetime ------------------------------------------------- */

/* Creates the preview engine with an empty file registry. 257 if it exists,
 * 272 if memory fails. */
int EngCreatePreviewEngine(void);

/* Destroys every file object and the engine. Always 0. */
int EngDestroyPreviewEngine(void);

/* --- Preview engine: file registry ---------------------------------------------- */

/* Registers a raw file and returns its id (1, 2, ...). A path already
 * registered returns its id and reads nothing. The file itself is not opened.
 * 258 no engine; 256 null pointer; 1280 path of 260 or more characters;
 * 272 memory. */
int EngOpenFile(const char* path, int32_t* id);

/* Forgets every registered file; the next file gets id 1 again. 258 no engine. */
int EngCloseAllFiles(void);

/* --- Preview engine: queries -------------------------------------------------------- */

/* Decodes the file's embedded 640 x 424 JPEG preview into the caller's
 * buffer of 640 x 424 x 3 bytes (rows of 1920 bytes, bottom row first,
 * blue-green-red). 258; 256 null buffer or id 0; 1280 unknown id or any read
 * or decode failure, also a preview of another size. */
int EngGetThumbnail(int32_t id, uint8_t* buffer);

/* Size of the developed picture: width 3008, height 2000. 258; 256; 1280. */
int EngGetImageSize(int32_t id, int32_t size[2]);

/* --- Stateless helpers (258 when the preview engine does not exist) ---------------- */

/* Two-call read of the small RGB thumbnail. With a null buffer only *width
 * and *height (and *info) are set; the caller then allocates height rows of
 * width x 3 bytes rounded up to a multiple of 4 and calls again with the
 * buffer and the info of the first call (info may be null; it is then looked
 * up again). The image comes bottom row first, blue-green-red.
 * 256 null path, width or height, or a size of 0 on the second call;
 * 1024 the path is too long or the thumbnail cannot be read. */
int EngReadThumbnail(const char* path, int32_t* width, int32_t* height, uint8_t* buffer,
                     RAW_THUMB_INFO* info);

/* Rotates a 24-bit bottom-up image of size[0] x size[1] (width, height) by
 * 90, 180 or 270 degrees into the caller's destination, which holds the
 * rotated size (rows padded to 4 bytes). On the bottom-up image 270 turns the
 * picture a quarter turn clockwise and 90 anticlockwise. 256 null argument
 * or size 0; 1280 any other angle. */
int EngRotateImage(const int32_t size[2], const uint8_t* source, uint8_t* destination, int32_t angle);

/* 0 when the path names a usable raw file of the camera, else the validity
 * check's status (288 cannot be opened, 512 structure, 513 foreign maker
 * note, 256 unreadable maker-note signature). 256 null path. */
int EngCheckRawFile(const char* path);

/* --- Camera parameter file reference -------------------------------------------- */

/* The parameter record names the camera parameter file through a 32-bit
 * reference (field cameraFileRef). This operation gives the reference of a
 * path: the engine keeps its own copy of the path for the life of the
 * process, the same path always gets the same reference, and 0 stands for
 * "no camera parameter file" (the built-in camera data is used). It needs no
 * engine and may be called from either thread.
 * 256 null argument; 1024 path of 260 or more characters; 272 memory. */
int EngRegisterCameraFile(const char* path, uint32_t* reference);

/* --- Preview engine: full-size development ----------------------------------------- */

/* Makes the file current and prepares it: the raw development core from the
 * camera parameter file the record refers to (or the record's override
 * block), the raw file's directories and sensor data (raw channel noise
 * filter applied when on and the file's GainControl is 2), the small-preview
 * object, and writes the camera picture settings into the record
 * (saturation, edge enhance, film tint, contrast, noise reduction,
 * monochrome filter, colour mode; nothing else is touched).
 * 258; 256 id 0 or null record; 1280 unknown id; 291 the file cannot be
 * opened; other reader statuses; 272 memory. */
int EngPrepareFile(int32_t id, ENHANCE_PARAM* param);

/* Starts the row-wise development of a prepared file into a zero-filled
 * 3008 x 2000 working image and stores the sensor height R in *rows; the
 * caller then calls EngDevelopRow for row = 0 ... R.
 * 256 id 0 or null rows (checked before the engine); 258; 1280 unknown id;
 * 856 already developed; 854 not prepared; 848..853 core failure; 272. */
int EngBeginDevelop(int32_t id, int32_t* rows);

/* Develops the band of working-image rows that sensor row `row` allows.
 * Rows come in increasing order from 0.
 * 256 id 0; 258; 1280 unknown id or no sensor data; 854 no development
 * started; 848..853 core failure (also a row out of order). */
int EngDevelopRow(int32_t id, int32_t row);

/* Ends the row-wise development (also after a cancelled row loop): marks the
 * file developed, turns the working image bottom row first and builds the
 * 752 x 500 small preview and its histogram tables. After a cancelled loop
 * the image is incomplete; the caller releases the file.
 * 256 id 0; 258; 1280 unknown id; 854 no development started; 272. */
int EngEndDevelop(int32_t id, int32_t reserved);

/* Releases a file's development state: core, finishing stages, small
 * preview, working image, display buffer, sensor data and RAW_INFO
 * contents. The file keeps its id and path and can be prepared again.
 * 258; 256 id 0; 1280 unknown id; 854 the file was not prepared. */
int EngReleaseFile(int32_t id);

/* Renders the visible part of the file with the record's parameters into an
 * engine-owned display buffer (8 or 16 bits per sample as output->bitsPerSample
 * asks, blue-green-red, bottom row first, exactly request->width x
 * request->height pixels; 8-bit rows padded to 4 bytes, 16-bit rows of
 * (3 x width + 3) & ~3 samples). Develops the file first when it has not been
 * developed. Exchanges 90 and 270 in request->rotation. Writes the colour
 * temperature and tint the white balance used back into the record. The
 * buffer stays valid until the next render, release or close of the file.
 * 258; 256 id 0, null record/request/output, zoom 0, a size of 0, bits other
 * than 8 or 16, or a region that cannot be cut (the previous buffer stays);
 * 1280 unknown id or the file is not prepared; 769..776, 848..853; 272. */
int EngRenderView(int32_t id, ENHANCE_PARAM* param, VIEW_REQUEST* request, VIEW_OUTPUT* output);

/* --- Preview engine: queries of a prepared file --------------------------------------- */

/* Histogram of the finished small preview: four tables of 256 counts. The
 * tables exist from the end of the development and are filled by the first
 * render; the display scale is fixed by the first filling and kept. */
typedef struct HISTOGRAM_INFO {
    int32_t reserved;
    int32_t binCount;       /* 256 */
    uint32_t* luminance;    /* (306 R + 601 G + 117 B) / 1024 */
    uint32_t* red;
    uint32_t* green;
    uint32_t* blue;
    uint32_t scale;         /* display scale */
    int32_t scaleSet;       /* 1 once the scale has been computed */
} HISTOGRAM_INFO;

/* Pointer to the file's SHOOTING_INFO block, refreshed from its RAW_INFO.
 * 258; 256; 1280. Meaningful after EngPrepareFile. */
int EngGetShootingInfo(int32_t id, SHOOTING_INFO** info);

/* Pointer to the histogram of the small preview (engine-owned).
 * 258; 256; 1280 unknown id or the file is not prepared. */
int EngGetHistogram(int32_t id, HISTOGRAM_INFO** histogram);

/* Writes the camera picture settings stored by EngPrepareFile into the
 * record (the same fields EngPrepareFile writes). 258; 256; 1280. */
int EngGetCameraSettings(int32_t id, ENHANCE_PARAM* param);

/* Average of the working image's three samples over the (2 half[0] - 1) x
 * (2 half[1] - 1) rectangle centred on point (x, y in working-image pixels of
 * the current rotation, y counted from the top of the picture), pixels
 * outside the image ignored; integer division. rgb receives red, green, blue.
 * 258; 256 null pointer or no pixel inside; 1280 unknown id or no working image. */
int EngGetPixelAverage(int32_t id, const int32_t point[2], const int32_t half[2], uint16_t rgb[3]);

/* --- Stateless helpers with parameters ------------------------------------------------- */

/* Renders a Selection item's thumbnail with its parameters: rotates the
 * 24-bit bottom-up blue-green-red thumbnail of size[0] x size[1] by angle
 * (0, 90, 180, 270 as EngRotateImage counts; 0 is a copy), reads the raw
 * file's picture settings and applies the finishing stage (film, levels,
 * tone curves, and colour-balance offsets that stand in for the white
 * balance, tint and exposure the camera-developed thumbnail cannot redo)
 * at 8 bits into destination (rotated size, rows padded to 4 bytes,
 * blue-green-red, bottom row first).
 * 258; 256 null argument or size 0; 1280 another angle or the raw file
 * cannot be read; 769..776 finishing stage; 272. */
int EngRenderThumbnail(const char* path, const int32_t size[2], const uint8_t* source,
                       uint8_t* destination, int32_t angle, const ENHANCE_PARAM* param);

/* 256-entry 8-bit table of a tone curve with development's interpolation.
 * 258; 256 null argument; 774 point count outside 2..10. */
int EngComputeToneCurve(const TONE_CURVE* curve, uint8_t table[256]);

/* --- Batch engine (development thread only; one job at a time) ---------------------------- */

/* Creates the batch engine for one job: reads the raw file and sets up the
 * development. 257 a batch engine exists; 256 null job; 1280 path of 260 or
 * more characters; 272; reader statuses; 848..853. On failure the engine is
 * destroyed before returning (EngDestroyBatch then answers 258). */
int EngCreateBatch(const BATCH_JOB* job);

/* The next three steps: develop (with reduction and rotation), colour,
 * finishing at 16 bits. 258 no batch engine; 256 no file object or a step out
 * of order; else the step's status. */
int EngBatchDevelopRaw(void);
int EngBatchApplyColour(void);
int EngBatchApplyFinish(void);

/* Copies the Exif DateTimeOriginal text "YYYY:MM:DD HH:MM:SS" and its
 * terminator (20 bytes; all zero when the file has none) into the first
 * bytes of record, which holds at least 20 bytes (a RAW_INFO-sized record).
 * 258; 256 null record or no file object. */
int EngBatchGetShootingDate(void* record);

/* The write step: enlargement to 4512 x 3000 when asked, the ISO noise
 * filter when on and GainControl is 2, 8-bit conversion when asked, then the
 * Exif JPEG (format 1) or TIFF writer, which calls callback(size, &path,
 * thread) once the file's size is known. A failed write leaves no file.
 * 258; 256 no file object or a step out of order; 292 refused by the
 * callback (or, JPEG, the file cannot be created); 1792 other JPEG failure;
 * 2048 other TIFF failure; 272. */
int EngBatchWriteOutput(int32_t reserved, OutputPathCallback callback, void* thread);

/* The batch engine's current image, for inspecting a step's result: width,
 * height, bits per sample, row stride in samples and the pixels (red, green,
 * blue, top row first), valid until the next batch call.
 * 258; 256 null argument or no image yet. */
typedef struct BATCH_IMAGE {
    int32_t width;
    int32_t height;
    int32_t bitsPerSample;
    int32_t stride;
    const void* pixels;
} BATCH_IMAGE;
int EngBatchGetImage(BATCH_IMAGE* image);

/* Reads and develops the next job ahead, on a thread of its own, while the
 * current batch engine colours, finishes and writes its file. The next EngCreateBatch
 * with the same job (byte for byte) takes that work over: it and
 * EngBatchDevelopRaw answer what they would have answered. Another job, or
 * EngBatchDropLookahead, discards it; a thread that cannot start leaves
 * nothing to take over. 256 null job; else 0. */
int EngBatchLookahead(const BATCH_JOB* job);
/* Discards the work read ahead, waiting for its thread. Always 0. */
int EngBatchDropLookahead(void);

/* Frees the batch engine and everything it holds. 258 no batch engine;
 * 1538 / 1536 the core / finishing stage cannot be released (the engine
 * stays). */
int EngDestroyBatch(void);

/* --- Tool parameters ------------------------------------------------------------- */

/* Fills the tool-parameter fields of the record from the parsed
 * tool-parameter tree. reserved is unused. No status. */
void EngLoadToolParameters(ENHANCE_PARAM* record, int32_t reserved, const ENG_TOOL_TREE* tree);

#ifdef __cplusplus
}  /* extern "C" */

static_assert(sizeof(VIEW_REQUEST) == 24, "view request layout");
static_assert(sizeof(SHOOTING_INFO) == 125, "shooting information layout");
static_assert(offsetof(BATCH_JOB, param) == 264, "batch job layout");
static_assert(offsetof(BATCH_JOB, outputWidth) == 264 + ENHANCE_PARAM_ENGINE_SIZE, "batch job layout");
static_assert(offsetof(BATCH_JOB, software) == 264 + ENHANCE_PARAM_ENGINE_SIZE + 32, "batch job layout");
static_assert(sizeof(BATCH_JOB) == 264 + ENHANCE_PARAM_ENGINE_SIZE + 64, "batch job layout");
#endif

#endif  /* LUMIDESK_ENGINE_API_H */
