# SPDX-License-Identifier: MIT
"""A Python host on Linux: a file whose name is not UTF-8 (Latin-1 "café",
byte E9), listed with os.listdir and handed to the module through ctypes,
opens. os.listdir decodes the byte to U+DCE9 (PEP 383), and the module
writes it back as that byte.

    python3 fsdecode.py LIBRARY EXAMPLE_WAV
"""
import ctypes
import os
import shutil
import sys
import tempfile

library, example = sys.argv[1], sys.argv[2]
decoder = ctypes.CDLL(library)
decoder.ZOLNDecoder_TestFile.argtypes = [ctypes.c_wchar_p]
decoder.ZOLNDecoder_TestFile.restype = ctypes.c_bool
decoder.ZOLNDecoder_OpenFile.argtypes = [ctypes.c_wchar_p]
decoder.ZOLNDecoder_OpenFile.restype = ctypes.c_bool
decoder.ZOLNDecoder_GetSampleLength.restype = ctypes.c_int32

folder = tempfile.mkdtemp()
try:
    shutil.copyfile(example, os.path.join(os.fsencode(folder), b"caf\xe9.wav"))
    (name,) = os.listdir(folder)
    assert name == "caf\udce9.wav", ascii(name)
    path = os.path.join(folder, name)
    assert decoder.ZOLNDecoder_TestFile(path), "TestFile refused " + ascii(path)
    assert decoder.ZOLNDecoder_OpenFile(path), "OpenFile refused " + ascii(path)
    frames = decoder.ZOLNDecoder_GetSampleLength()
    decoder.ZOLNDecoder_CloseFile()
    print(f"{ascii(name)}: {frames} frames")
    assert frames == 33075
finally:
    shutil.rmtree(folder)
