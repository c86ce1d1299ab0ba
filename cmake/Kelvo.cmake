# Helpers shared by the component folders.

# kelvo_standin(name [LINK libs...] [INCLUDE dirs...]): a shared stand-in library from src/*.cpp with include/ public.
function(kelvo_standin name)
    cmake_parse_arguments(A "" "" "LINK;INCLUDE" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
    if(srcs)
        add_library(${name} SHARED ${srcs})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include ${A_INCLUDE})
        target_link_libraries(${name} PUBLIC ${A_LINK})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include ${A_INCLUDE})
        target_link_libraries(${name} INTERFACE ${A_LINK})
    endif()
endfunction()

# kelvo_embed_resources(target dir): embeds dir's files listed in dir/resources.manifest into target.
function(kelvo_embed_resources target dir)
    set(manifest ${dir}/resources.manifest)
    if(NOT EXISTS ${manifest})
        return()
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -DRES_DIR=${dir} -DMANIFEST=${manifest} -DOUT=${out}
                -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
        DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
        COMMENT "Embedding resources of ${target}")
    target_sources(${target} PRIVATE ${out})
endfunction()
