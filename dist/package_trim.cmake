# Run by CPack on the staged files before the .debs are made: drops the compilers' .comment notes
# from the program, as Debian's own package tools do.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/quelvarin")
list(FILTER programs INCLUDE REGEX "/lib/games/quelvarin/quelvarin$")
foreach(program ${programs})
  execute_process(COMMAND objcopy --remove-section=.comment "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT programs)
  message(FATAL_ERROR "package_trim: no program under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
