// lumidesk-batch: develops raw files with the batch engine's steps, one
// output file per input, taking every development parameter and output
// condition from the command line (see BatchUsage()).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "batch/batch_options.h"
#include "batch/file_tools.h"
#include "engine/data_base_item.h"
#include "engine/engine_api.h"
#include "engine/enhance_param.h"
#include "engine/tool_params.h"

using namespace lumidesk;

namespace {

// The folder holding this program.
std::string ProgramFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    const std::string exe(buf.data(), size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Stem(const std::string& path) {
    const std::string base = BaseName(path);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// The current batch image as a binary PPM: P6, maxval 65535, big-endian
// samples, top row first.
bool WriteStagePpm(const std::string& path) {
    BATCH_IMAGE im{};
    if (EngBatchGetImage(&im) != 0 || im.bitsPerSample != 16) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n65535\n", im.width, im.height);
    std::vector<uint8_t> row(size_t(im.width) * 6);
    bool ok = true;
    for (int32_t y = 0; y < im.height && ok; ++y) {
        const uint16_t* p = static_cast<const uint16_t*>(im.pixels) + size_t(y) * size_t(im.stride);
        for (size_t i = 0; i < size_t(im.width) * 3; ++i) {
            row[2 * i] = static_cast<uint8_t>(p[i] >> 8);
            row[2 * i + 1] = static_cast<uint8_t>(p[i] & 0xFF);
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

// Output naming: the input's name with its extension replaced, made unique
// in the output folder.
struct OutputNaming {
    std::string folder;
    std::string source;
    std::string extension;
    std::string chosen;
};

int ChooseOutputPath(uint64_t /*size*/, const char** path, void* context) {
    auto* n = static_cast<OutputNaming*>(context);
    n->chosen = CFileTools::UniqueFileName(
        CFileTools::Join(n->folder, CFileTools::ReplaceExtension(BaseName(n->source), n->extension)));
    if (n->chosen.empty()) return 1;
    *path = n->chosen.c_str();
    return 0;
}

const char* StepName(int step) {
    static const char* const names[] = {"reading the raw file", "developing", "colour", "finishing",
                                        "reading the shooting date", "writing the output file"};
    return names[step];
}

// Develops one file. Returns 0, or the failing step's engine status.
int DevelopOne(const std::string& input, const BatchOptions& o, const ENHANCE_PARAM& record) {
    auto job = std::make_unique<BATCH_JOB>();
    std::memset(job.get(), 0, sizeof *job);
    if (input.size() >= ENG_PATH_CAPACITY) {
        std::fprintf(stderr, "%s: path too long\n", input.c_str());
        return ENG_FILE_ERROR;
    }
    std::memcpy(job->path, input.c_str(), input.size() + 1);
    std::memcpy(job->param, &record, ENHANCE_PARAM_ENGINE_SIZE);
    job->outputWidth = o.outputWidth;
    job->outputHeight = o.outputHeight;
    job->rotation = ItemRotationFromClockwise(o.rotationClockwise);
    job->bitsPerSample = o.bitsPerSample;
    job->fileFormat = o.fileFormat;
    job->jpegQuality = o.saveLevel * 10;
    job->embedProfile = o.embedProfile ? 1 : 0;
    job->resolution = o.resolution;
    std::strcpy(job->software, "ORVEL Lumidesk 1.21");

    const std::string stem = o.dumpDir.empty() ? std::string() : CFileTools::Join(o.dumpDir, Stem(input));
    int step = 0;
    int rc = EngCreateBatch(job.get());
    auto report = [&](int status) {
        std::fprintf(stderr, "%s: %s failed (status %d)\n", input.c_str(), StepName(step), status);
        return status;
    };
    if (rc != 0) return report(rc);
    const char* dumps[] = {"-raw.ppm", "-colour.ppm", "-finish.ppm"};
    int (*const steps[])() = {EngBatchDevelopRaw, EngBatchApplyColour, EngBatchApplyFinish};
    for (int i = 0; i < 3 && rc == 0; ++i) {
        step = i + 1;
        rc = steps[i]();
        if (rc == 0 && !stem.empty()) {
            const std::string path = stem + dumps[i];
            if (!WriteStagePpm(path)) {
                std::fprintf(stderr, "%s: cannot write %s\n", input.c_str(), path.c_str());
                rc = ENG_FILE_ERROR;
            } else {
                std::printf("%s\n", path.c_str());
            }
        }
    }
    if (rc == 0) {
        step = 4;
        char date[20];
        rc = EngBatchGetShootingDate(date);
    }
    if (rc == 0 && !o.outputDir.empty()) {
        step = 5;
        OutputNaming naming{o.outputDir, input, o.fileFormat == 1 ? "jpg" : "tif", {}};
        rc = EngBatchWriteOutput(0, ChooseOutputPath, &naming);
        if (rc == 0) std::printf("%s\n", naming.chosen.c_str());
    }
    if (rc != 0) report(rc);
    EngDestroyBatch();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    BatchOptions o;
    std::string error;
    if (!ParseBatchOptions(argc, argv, &o, &error)) {
        std::fprintf(stderr, "lumidesk-batch: %s\nTry 'lumidesk-batch --help'.\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(BatchUsage().c_str(), stdout);
        return 0;
    }
    for (const std::string* dir : {&o.outputDir, &o.dumpDir}) {
        if (!dir->empty() && !CFileTools::FolderExists(*dir) && !CFileTools::CreateFolderTree(*dir)) {
            std::fprintf(stderr, "lumidesk-batch: cannot create the folder %s\n", dir->c_str());
            return 1;
        }
    }

    // The record: defaults, the tool parameters of the Setting folder, the
    // camera parameter file, then the command line.
    const std::string setting = o.settingDir.empty() ? ProgramFolder() + "/Setting" : o.settingDir;
    auto record = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(record.get());
    {
        CDataBaseItem tree;
        if (LoadToolParameterFile((setting + "/ExtParameters.bin").c_str(), &tree) == 0)
            ApplyToolParameters(record.get(), &tree);
    }
    const std::string cameraFile = setting + "/ORVEL_T-Q9.dat";
    uint32_t ref = 0;
    if (EngRegisterCameraFile(cameraFile.c_str(), &ref) == 0) record->cameraFileRef = ref;
    ApplyBatchOptions(o, record.get());

    int failures = 0;
    for (const std::string& input : o.inputs)
        if (DevelopOne(input, o, *record) != 0) ++failures;
    return failures == 0 ? 0 : 1;
}
