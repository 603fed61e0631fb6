// Shared set-up of the benchmarks: one generated raw file per benchmark
// program, written on first use and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"

namespace lumidesk::bench {

// A full-size colour-chart raw file with seeded sensor noise, as a camera
// would write it.
inline const std::string& SampleRawPath() {
    static const std::string path = [] {
        const std::string p = "/tmp/lumidesk_bench_" + std::to_string(getpid()) + ".qrf";
        auto scene = qrfgen::MakeColourPatches();
        qrfgen::CameraModel camera;
        camera.noiseSeed = 7;
        qrfgen::WriteQrf(p, qrfgen::MakeCameraQrf(*scene, camera));
        std::atexit([] { std::remove(SampleRawPath().c_str()); });
        return p;
    }();
    return path;
}

}  // namespace lumidesk::bench
