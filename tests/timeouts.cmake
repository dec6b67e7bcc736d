# SPDX-License-Identifier: MIT
# The suites' clock in CMake, for the configure (CTest's own time-outs) and
# for the check scripts (cmake -P; their limits on what they run): a bound
# is what a step takes here natively, optimised, with ample room, times the
# build's factor (WAVDECODER_BUILD_TIMEOUT_FACTOR, which CTest hands every
# test) and the environment's multiplier (WAVDECODER_TEST_TIMEOUT_MULTIPLIER,
# an emulator's or a slow machine's), as support/Watchdog.h has it for the
# suites' programs.

# timeout_factor(<var> <value> <what>): <value>, a positive number (1.5),
# in thousandths; 1000 where it is empty. Anything else stops with a
# message that names <what>. (CMake's arithmetic is in whole numbers.)
function(timeout_factor var value what)
    if(value STREQUAL "")
        set(${var} 1000 PARENT_SCOPE)
        return()
    endif()
    if(NOT value MATCHES "^([0-9]+)([.]([0-9]*))?$")
        message(FATAL_ERROR "${what}=${value} is not a positive number")
    endif()
    set(whole ${CMAKE_MATCH_1})
    string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 thousandths)
    math(EXPR thousandths "${whole} * 1000 + 1${thousandths} - 1000")
    if(thousandths EQUAL 0)
        message(FATAL_ERROR "${what}=${value} is not a positive number")
    endif()
    set(${var} ${thousandths} PARENT_SCOPE)
endfunction()

# scaled_timeout(<var> <seconds> [<build factor>]): <seconds> times the
# build's factor (the one given, else the environment's
# WAVDECODER_BUILD_TIMEOUT_FACTOR) and the environment's
# WAVDECODER_TEST_TIMEOUT_MULTIPLIER, in whole seconds, rounded up.
function(scaled_timeout var seconds)
    set(build "$ENV{WAVDECODER_BUILD_TIMEOUT_FACTOR}")
    if(ARGC GREATER 2)
        set(build "${ARGV2}")
    endif()
    timeout_factor(build "${build}" WAVDECODER_BUILD_TIMEOUT_FACTOR)
    timeout_factor(environment "$ENV{WAVDECODER_TEST_TIMEOUT_MULTIPLIER}" WAVDECODER_TEST_TIMEOUT_MULTIPLIER)
    math(EXPR scaled "(${seconds} * ${build} * ${environment} + 999999) / 1000000")
    set(${var} ${scaled} PARENT_SCOPE)
endfunction()
