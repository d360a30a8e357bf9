#pragma once
// OPALENE_WIDE_VECTORS before a function compiles it for AVX-512 and AVX2 beside the baseline, and
// the program picks the clone its processor runs when it loads. Not under ThreadSanitizer: the
// resolver runs at load time, before that runtime is up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define OPALENE_WIDE_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define OPALENE_WIDE_VECTORS
#endif
