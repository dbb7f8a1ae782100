# Runs the sound and model generators into a scratch folder and checks that every file they write is
# the file committed in the tree (run by ctest; after changing a generator, rebuild the target
# gen_sounds or gen_models and commit what it writes).
#   -DSOURCE=<tree> -DSCRATCH=<folder> -DGEN_SOUNDS=<tool> -DGEN_MODELS=<tool>
#   -DSOUNDS="dir[,name...]|dir[,name...]" -DMODELS="dir[,name...]|..."
file(REMOVE_RECURSE "${SCRATCH}")
set(stale)

function(compare dir out)
  file(GLOB written RELATIVE "${out}" "${out}/*")
  if(NOT written)
    message(FATAL_ERROR "the generator wrote nothing into ${out}")
  endif()
  foreach(f ${written})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${out}/${f}" "${SOURCE}/${dir}/${f}"
                    RESULT_VARIABLE differs)
    if(differs)
      list(APPEND stale "${dir}/${f}")
    endif()
  endforeach()
  set(stale ${stale} PARENT_SCOPE)
endfunction()

set(n 0)
foreach(kind SOUNDS MODELS)
  string(REPLACE "|" ";" entries "${${kind}}")
  foreach(entry ${entries})
    string(REPLACE "," ";" args "${entry}")
    list(POP_FRONT args dir)
    math(EXPR n "${n} + 1")
    set(out "${SCRATCH}/${n}")
    execute_process(COMMAND "${GEN_${kind}}" "${out}" ${args} RESULT_VARIABLE rc)
    if(rc)
      message(FATAL_ERROR "${GEN_${kind}} failed (${rc}) for ${dir}")
    endif()
    compare("${dir}" "${out}")
  endforeach()
endforeach()

if(stale)
  string(REPLACE ";" "\n  " list "${stale}")
  message(FATAL_ERROR "committed files differ from what the generators write now:\n  ${list}\n"
                      "rebuild the targets gen_sounds and gen_models and commit their output")
endif()
message(STATUS "the committed sounds and models match their generators")
