# What the check scripts (cmake -P) share.

# run_checked(<var> <command>...): runs the command and leaves its standard
# output in <var>; when it fails, ends the script with all it printed.
function(run_checked var)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    if(failed)
        message(FATAL_ERROR "${ARGN}\n${out}${errors}")
    endif()
    set(${var} "${out}" PARENT_SCOPE)
endfunction()

# A nested configure's toolchain argument: empty unless TOOLCHAIN names one.
set(toolchain_arg)
if(TOOLCHAIN)
    set(toolchain_arg -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
