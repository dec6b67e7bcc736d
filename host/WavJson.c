/* SPDX-License-Identifier: MIT */
#include "WavJson.h"

/* The members written so far of the object or array at each depth: those
 * after the first follow ", ". */
#define DEPTHS 4
static int members[DEPTHS];
static int depth;

void JsonBegin(void) {
    depth = 0;
    members[0] = 0;
    putchar('{');
}

void JsonEnd(void) { fputs("}\n", stdout); }

/* A member's separator and key; an array's item has no key (NULL). */
static void Key(const char* key) {
    if (members[depth]++ > 0) {
        fputs(", ", stdout);
    }
    if (key != NULL) {
        printf("\"%s\": ", key);
    }
}

static void Open(const char* key, char bracket) {
    Key(key);
    putchar(bracket);
    if (depth + 1 < DEPTHS) {
        members[++depth] = 0;
    }
}

static void Close(char bracket) {
    putchar(bracket);
    if (depth > 0) {
        --depth;
    }
}

void JsonObjectBegin(const char* key) { Open(key, '{'); }
void JsonObjectEnd(void) { Close('}'); }
void JsonArrayBegin(const char* key) { Open(key, '['); }
void JsonArrayEnd(void) { Close(']'); }

/* One code point: escaped where JSON needs it, a surrogate (which has no
 * UTF-8 form) as \uXXXX, any other as UTF-8. */
static void PutCode(uint32_t code) {
    if (code == '"' || code == '\\') {
        printf("\\%c", (char)code);
    } else if (code < 0x20 || (code >= 0xD800 && code <= 0xDFFF)) {
        printf("\\u%04x", (unsigned)code);
    } else if (code < 0x80) {
        putchar((int)code);
    } else if (code < 0x800) {
        printf("%c%c", 0xC0 | (code >> 6), 0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        printf("%c%c%c", 0xE0 | (code >> 12), 0x80 | ((code >> 6) & 0x3F), 0x80 | (code & 0x3F));
    } else {
        printf("%c%c%c%c", 0xF0 | (code >> 18), 0x80 | ((code >> 12) & 0x3F), 0x80 | ((code >> 6) & 0x3F),
               0x80 | (code & 0x3F));
    }
}

/* wavinfo's own text is UTF-8 already: only what JSON must escape is
 * changed, byte by byte. */
void JsonPiece(const char* text) {
    for (const unsigned char* c = (const unsigned char*)text; *c != '\0'; ++c) {
        if (*c < 0x80) {
            PutCode(*c);
        } else {
            putchar(*c);
        }
    }
}

void JsonPieceName(const ArgChar* name) {
    uint32_t code = 0;
    for (size_t length; (length = NameCode(name, &code)) != 0; name += length) {
        PutCode(code);
    }
}

int NameIsText(const ArgChar* name) {
    uint32_t code = 0;
    for (size_t length; (length = NameCode(name, &code)) != 0; name += length) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            return 0;
        }
    }
    return 1;
}

void JsonStringBegin(const char* key) {
    Key(key);
    putchar('"');
}

void JsonStringEnd(void) { putchar('"'); }

void JsonText(const char* key, const char* text) {
    JsonStringBegin(key);
    JsonPiece(text);
    JsonStringEnd();
}

void JsonBytes(const char* key, const char* bytes, size_t count) {
    JsonStringBegin(key);
    for (size_t i = 0; i < count; ++i) {
        PutCode((unsigned char)bytes[i]);
    }
    JsonStringEnd();
}

void JsonName(const char* key, const ArgChar* name) {
    JsonStringBegin(key);
    JsonPieceName(name);
    JsonStringEnd();
}

void JsonInteger(const char* key, long long value) {
    Key(key);
    printf("%lld", value);
}

void JsonBool(const char* key, int value) {
    Key(key);
    fputs(value ? "true" : "false", stdout);
}

void JsonNull(const char* key) {
    Key(key);
    fputs("null", stdout);
}
