/* SPDX-License-Identifier: MIT */
/*
 * The one writer of wavinfo's JSON: an object per line on standard output,
 * each of its strings escaped as JSON requires ('"', '\\' and control
 * characters), names given as the system holds them written as UTF-8 with
 * what has no UTF-8 form as \uXXXX.
 */
#ifndef WAVINFO_WAVJSON_H
#define WAVINFO_WAVJSON_H

#include "WavSystem.h"

/* An object a line: JsonBegin, its members, JsonEnd (which ends the line). */
void JsonBegin(void);
void JsonEnd(void);

/* An object or an array as a member (`key`), or as an item of an array
 * (NULL). */
void JsonObjectBegin(const char* key);
void JsonObjectEnd(void);
void JsonArrayBegin(const char* key);
void JsonArrayEnd(void);

void JsonText(const char* key, const char* text);
/* Bytes of a file (a chunk's id), each as the character of its value,
 * U+0000 to U+00FF. */
void JsonBytes(const char* key, const char* bytes, size_t count);
void JsonName(const char* key, const ArgChar* name);
void JsonInteger(const char* key, long long value);
void JsonBool(const char* key, int value);
void JsonNull(const char* key);

/* A string member written in pieces, each escaped. */
void JsonStringBegin(const char* key);
void JsonPiece(const char* text);
void JsonPieceName(const ArgChar* name);
void JsonStringEnd(void);

/* 1 when the name is whole text, which a JSON string then holds exactly. */
int NameIsText(const ArgChar* name);

#endif /* WAVINFO_WAVJSON_H */
