/* CRC-32 through tables and threads. See Crc32.h. */
#include "Crc32.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

#define POLYNOMIAL 0xEDB88320u /* x^32 + x^26 + ... + 1, bits reflected */

/* gTable[0][b] is the CRC register after shifting in byte b; gTable[k][b]
 * the same followed by k zero bytes, so that sixteen bytes take sixteen
 * independent look-ups instead of a chain of sixteen. */
static uint32_t gTable[16][256];

static void BuildTables(void) {
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (POLYNOMIAL & (0u - (crc & 1u)));
        }
        gTable[0][byte] = crc;
    }
    for (uint32_t byte = 0; byte < 256; ++byte) {
        for (int k = 1; k < 16; ++k) {
            gTable[k][byte] = (gTable[k - 1][byte] >> 8) ^ gTable[0][gTable[k - 1][byte] & 0xFFu];
        }
    }
}

#ifdef _WIN32
static INIT_ONCE gTablesOnce = INIT_ONCE_STATIC_INIT;
static BOOL CALLBACK BuildTablesOnce(PINIT_ONCE once, PVOID parameter, PVOID* context) {
    (void)once;
    (void)parameter;
    (void)context;
    BuildTables();
    return TRUE;
}
static void EnsureTables(void) { InitOnceExecuteOnce(&gTablesOnce, BuildTablesOnce, NULL, NULL); }
#else
static pthread_once_t gTablesOnce = PTHREAD_ONCE_INIT;
static void EnsureTables(void) { pthread_once(&gTablesOnce, BuildTables); }
#endif

static uint32_t Le32(const unsigned char* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

#define LOOK(k, word, shift) gTable[k][((word) >> (shift)) & 0xFFu]

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count) {
    EnsureTables();
    const unsigned char* in = (const unsigned char*)bytes;
    crc = ~crc;
    while (count >= 16) {
        const uint32_t a = Le32(in) ^ crc;
        const uint32_t b = Le32(in + 4);
        const uint32_t c = Le32(in + 8);
        const uint32_t d = Le32(in + 12);
        crc = LOOK(15, a, 0) ^ LOOK(14, a, 8) ^ LOOK(13, a, 16) ^ LOOK(12, a, 24) ^ LOOK(11, b, 0) ^ LOOK(10, b, 8) ^
              LOOK(9, b, 16) ^ LOOK(8, b, 24) ^ LOOK(7, c, 0) ^ LOOK(6, c, 8) ^ LOOK(5, c, 16) ^ LOOK(4, c, 24) ^
              LOOK(3, d, 0) ^ LOOK(2, d, 8) ^ LOOK(1, d, 16) ^ LOOK(0, d, 24);
        in += 16;
        count -= 16;
    }
    while (count-- > 0) {
        crc = (crc >> 8) ^ gTable[0][(crc ^ *in++) & 0xFFu];
    }
    return ~crc;
}

/* Polynomials over GF(2) modulo the CRC's, in the register's reflected
 * order (bit 31 is x^0). The product of a and b. */
static uint32_t MultiplyModP(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if (a & m) {
            product ^= b;
        }
        b = (b & 1u) ? (b >> 1) ^ POLYNOMIAL : b >> 1; /* b times x */
    }
    return product;
}

/* x^(8 * count) modulo the CRC's polynomial: what `count` zero bytes do to
 * the register, by squaring (x^8, x^16, x^32, ...). */
static uint32_t ZeroBytesOperator(uint64_t count) {
    uint32_t result = 1u << 31; /* 1 */
    uint32_t power = 1u << 23;  /* x^8 */
    for (; count != 0; count >>= 1) {
        if (count & 1u) {
            result = MultiplyModP(power, result);
        }
        power = MultiplyModP(power, power);
    }
    return result;
}

uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB) {
    /* The pre- and post-conditioning cancel out: what A leaves in the
     * register is carried past B's bytes like zeros, then B's CRC added. */
    return MultiplyModP(ZeroBytesOperator(lengthB), crcA) ^ crcB;
}

/* ---- Pieces on threads ---------------------------------------------------- */

#define MAX_THREADS 16
#define LEAST_PIECE (8u << 20) /* below this a thread costs more than it saves */

typedef struct Piece {
    const unsigned char* bytes;
    size_t count;
    uint32_t crc;
} Piece;

static void PieceCrc(Piece* piece) { piece->crc = Crc32Update(0, piece->bytes, piece->count); }

#ifdef _WIN32
typedef HANDLE Thread;
static DWORD WINAPI PieceThread(LPVOID piece) {
    PieceCrc((Piece*)piece);
    return 0;
}
static int StartThread(Thread* thread, Piece* piece) {
    *thread = CreateThread(NULL, 0, PieceThread, piece, 0, NULL);
    return *thread != NULL;
}
static void JoinThread(Thread thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
static unsigned Processors(void) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return (unsigned)info.dwNumberOfProcessors;
}
#else
typedef pthread_t Thread;
static void* PieceThread(void* piece) {
    PieceCrc((Piece*)piece);
    return NULL;
}
static int StartThread(Thread* thread, Piece* piece) { return pthread_create(thread, NULL, PieceThread, piece) == 0; }
static void JoinThread(Thread thread) { pthread_join(thread, NULL); }
static unsigned Processors(void) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? (unsigned)online : 1u;
}
#endif

uint32_t Crc32(const void* bytes, size_t count) {
    unsigned pieces = Processors();
    pieces = pieces > MAX_THREADS ? MAX_THREADS : pieces;
    if (count / LEAST_PIECE < pieces) {
        pieces = (unsigned)(count / LEAST_PIECE);
    }
    if (pieces <= 1) {
        return Crc32Update(0, bytes, count);
    }
    EnsureTables();
    Piece piece[MAX_THREADS];
    Thread thread[MAX_THREADS];
    int started[MAX_THREADS];
    const size_t each = count / pieces;
    for (unsigned i = 0; i < pieces; ++i) {
        piece[i].bytes = (const unsigned char*)bytes + each * i;
        piece[i].count = i + 1 == pieces ? count - each * i : each;
    }
    /* The first piece on this thread; a piece whose thread does not start
     * is done here too. */
    for (unsigned i = 1; i < pieces; ++i) {
        started[i] = StartThread(&thread[i], &piece[i]);
    }
    PieceCrc(&piece[0]);
    uint32_t crc = piece[0].crc;
    for (unsigned i = 1; i < pieces; ++i) {
        if (started[i]) {
            JoinThread(thread[i]);
        } else {
            PieceCrc(&piece[i]);
        }
        crc = Crc32Combine(crc, piece[i].crc, piece[i].count);
    }
    return crc;
}
