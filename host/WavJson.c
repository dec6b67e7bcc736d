/* SPDX-License-Identifier: MIT */
#include "WavJson.h"

/* Members after the first of an object follow ", ". */
static int members;

void JsonBegin(void) {
    putchar('{');
    members = 0;
}

void JsonEnd(void) { fputs("}\n", stdout); }

static void Key(const char* key) { printf("%s\"%s\": ", members++ > 0 ? ", " : "", key); }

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
