#!/usr/bin/env python3
"""Times OpenCV beside bench_blur and bench_engine_run_loop, on images of the same size.

GaussianBlur at sigma 11 and 34 (our radii 20 and 60: sigma = r sqrt(sqrt(2 pi) / 8)), once with
OpenCV's own kernel size and once with our footprint of 2r + 1 taps, on a 4912 x 3264 three-channel
image; convertScaleAbs (a saturating byte copy, what the run loop's copy effect amounts to) on a
4096 x 4096 four-channel one; oil painting of size 10 (beside bench_oilify) on the photo-sized
one. One thread, three and eight, in milliseconds per megapixel, best of five.
Installs python3-opencv with apt when it is missing.
"""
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


def main():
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
        ms, cpu = best_ms(lambda: cv2.convertScaleAbs(square))
        mp = square.shape[0] * square.shape[1] / 1e6
        print(f"convertScaleAbs 4096x4096x4, {threads} thread(s): {ms:.1f} ms ({cpu:.1f} ms cpu), "
              f"{ms / mp:.3f} ms_per_MP")
        if hasattr(cv2, "xphoto"):
            ms, cpu = best_ms(lambda: cv2.xphoto.oilPainting(photo, 10, 1), repeats=2)
            mp = photo.shape[0] * photo.shape[1] / 1e6
            print(f"oilPainting size 10, {threads} thread(s): {ms:.1f} ms ({cpu:.1f} ms cpu), "
                  f"{ms / mp:.2f} ms_per_MP")
    return 0


if __name__ == "__main__":
    sys.exit(main())
