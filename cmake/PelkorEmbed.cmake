# Compiles data files into a library, so that the program carries them without install paths.

set(PELKOR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFiles.cmake)

# pelkor_embed_files(<target> NAME <ident> BASE_DIR <dir> FILES <file>...)
# Generates "<ident>.h" (included privately by <target>) declaring
# `std::span<const pelkor::EmbeddedFile> pelkor::embedded::<ident>()`: one entry per file, named by
# its path relative to BASE_DIR, in the order given. Editing a file regenerates the source.
function(pelkor_embed_files target)
    cmake_parse_arguments(ARG "" "NAME;BASE_DIR" "FILES" ${ARGN})
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
    set(header ${out_dir}/${ARG_NAME}.h)
    set(source ${out_dir}/${ARG_NAME}.cpp)
    # A list inside one command argument would be split; pass it joined by '|'.
    string(REPLACE ";" "|" joined "${ARG_FILES}")
    add_custom_command(
        OUTPUT ${header} ${source}
        COMMAND ${CMAKE_COMMAND} -DNAME=${ARG_NAME} -DBASE_DIR=${ARG_BASE_DIR}
                -DFILES=${joined} -DHEADER=${header} -DSOURCE=${source}
                -P ${PELKOR_EMBED_SCRIPT}
        DEPENDS ${ARG_FILES} ${PELKOR_EMBED_SCRIPT}
        COMMENT "Embedding the ${ARG_NAME} data files"
        VERBATIM)
    target_sources(${target} PRIVATE ${source} ${header})
    target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
