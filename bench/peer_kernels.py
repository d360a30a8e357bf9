#!/usr/bin/env python3
"""Times OpenCV beside bench_blur and bench_engine_run_loop, on images of the same size.

GaussianBlur at sigma 11 and 34 (our radii 20 and 60: sigma = r sqrt(sqrt(2 pi) / 8)), once with
OpenCV's own kernel size and once with our footprint of 2r + 1 taps, on a 4912 x 3264 three-channel
image; convertScaleAbs (a saturating byte copy, what the run loop's copy effect amounts to) on a
4096 x 4096 four-channel one; oil painting of size 10 (beside bench_oilify) on the photo-sized
one. One thread, three and eight, in milliseconds per megapixel, best of five.
Where the release build's bench_blur and bench_engine_run_loop are there (build/release/bin, or the
folder given as --ours), each OpenCV figure is followed at once by ours for the same work and
thread count (the gaussian at the same taps, the run loop's per-pixel copy at full size), with
the ratio ours / OpenCV in wall and processor time, so that both meet the same load.
Installs python3-opencv with apt when it is missing.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

SYSTEM_PYTHON = "/usr/bin/python3"


def import_cv2():
    try:
        import cv2
        return cv2
    except ImportError:
        pass
    # apt installs for the system interpreter, which may not be the one running this script.
    if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    if shutil.which("apt-get") is None:
        return None
    print("installing python3-opencv ...", flush=True)
    subprocess.run(["apt-get", "install", "-y", "-q", "python3-opencv"], check=False, stdout=subprocess.DEVNULL)
    try:
        import cv2
        return cv2
    except ImportError:
        return None


def best_ms(fn, repeats=5):
    """Best wall time and best processor time of the process (all its threads), in ms: on a
    shared, loaded machine the second is the steadier yardstick for one thread."""
    wall = cpu = float("inf")
    for _ in range(repeats):
        start, start_cpu = time.perf_counter(), time.process_time()
        fn()
        wall = min(wall, time.perf_counter() - start)
        cpu = min(cpu, time.process_time() - start_cpu)
    return wall * 1e3, cpu * 1e3


def ours_ms(program, name, repeats=5):
    """Best wall time and best processor time (ms) of one of our benchmark cases, or None."""
    if program is None:
        return None
    try:
        out = subprocess.run([program, f"--benchmark_filter=^{name}$", "--benchmark_format=json",
                              f"--benchmark_repetitions={repeats}"],
                             check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration" and "error_message" not in b]
    if not runs:
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    wall = min(b["real_time"] * scale[b["time_unit"]] for b in runs)
    cpu = min(b["cpu_time"] * scale[b["time_unit"]] for b in runs)
    return wall, cpu


def beside(peer, ours, cpu_note=""):
    """Our figure after the peer's, with the ratios."""
    if ours is None:
        return
    wall, cpu = ours
    print(f"    ours: {wall:.1f} ms ({cpu:.1f} ms cpu{cpu_note}), "
          f"{wall / peer[0]:.2f}x wall, {cpu / peer[1]:.2f}x cpu")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ours", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build",
                                                       "release", "bin"),
                        help="folder of the release build's benchmark programs")
    args = parser.parse_args()
    blur = os.path.join(args.ours, "bench_blur")
    run_loop = os.path.join(args.ours, "bench_engine_run_loop")
    blur = blur if os.access(blur, os.X_OK) else None
    run_loop = run_loop if os.access(run_loop, os.X_OK) else None
    if blur is None or run_loop is None:
        print(f"(our benchmarks not found in {args.ours}: OpenCV alone)")
    cv2 = import_cv2()
    if cv2 is None:
        print("python3-opencv is not available: nothing to compare with")
        return 0
    import numpy as np

    rng = np.random.default_rng(12345)
    photo = rng.integers(0, 256, (3264, 4912, 3), dtype=np.uint8)
    square = rng.integers(0, 256, (4096, 4096, 4), dtype=np.uint8)
    print(f"OpenCV {cv2.__version__}")
    for threads in (1, 3, 8):
        cv2.setNumThreads(threads)
        for radius in (20, 60):
            sigma = radius * (np.sqrt(2 * np.pi) / 8) ** 0.5
            for label, ksize in (("own size", (0, 0)), (f"{2 * radius + 1} taps", (2 * radius + 1,) * 2)):
                ms, cpu = best_ms(lambda: cv2.GaussianBlur(photo, ksize, sigma, borderType=cv2.BORDER_REFLECT_101))
                mp = photo.shape[0] * photo.shape[1] / 1e6
                print(f"GaussianBlur sigma {sigma:.1f} ({label}), {threads} thread(s): "
                      f"{ms:.1f} ms ({cpu:.1f} ms cpu), {ms / mp:.2f} ms_per_MP")
                if ksize != (0, 0):
                    # bench_blur's processor time is its calling thread's alone.
                    beside((ms, cpu), ours_ms(blur, f"BM_gaussianBlurARGB/{radius}/{threads}/real_time"),
                           "" if threads == 1 else ", calling thread only")
        ms, cpu = best_ms(lambda: cv2.convertScaleAbs(square))
        mp = square.shape[0] * square.shape[1] / 1e6
        print(f"convertScaleAbs 4096x4096x4, {threads} thread(s): {ms:.1f} ms ({cpu:.1f} ms cpu), "
              f"{ms / mp:.3f} ms_per_MP")
        if threads == 1:
            beside((ms, cpu), ours_ms(run_loop, "BM_RunLoopFullSize<CopyEffect>/0/process_time/real_time"))
        if hasattr(cv2, "xphoto"):
            ms, cpu = best_ms(lambda: cv2.xphoto.oilPainting(photo, 10, 1), repeats=2)
            mp = photo.shape[0] * photo.shape[1] / 1e6
            print(f"oilPainting size 10, {threads} thread(s): {ms:.1f} ms ({cpu:.1f} ms cpu), "
                  f"{ms / mp:.2f} ms_per_MP")
    return 0


if __name__ == "__main__":
    sys.exit(main())
