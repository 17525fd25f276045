# Embeds a version record into a target as the ELF section ".ornivex_version"; the program reads its
# own identity (maker, product, version) back out of that section at run time.
#
# ornivex_embed_version_record(<target>
#     [FILE_VERSION <major.minor.build.revision>]   omitted: the record has no fixed file version
#     [TRANSLATIONS <language:codepage>...]         default 0x0409:0x04E4; the keyword alone: none
#     [STRINGS <Name=Value>...]                     string table under the first translation's key
#     [TABLE <key> <Name=Value>...]...)             string table under an explicit key, e.g. 040904e4
#
# The record is generated at configure time as a C source added to <target>. Add it to an executable
# or object library: an object in a static library that nothing references is left out by the linker.
#
# Layout, all numbers little-endian:
#   8 bytes "ORNXVREC", u32 size of the whole record, u16 format (1), u16 flags (bit 0: fixed file
#   version present), u32 file version most significant word (major << 16 | minor), u32 least
#   significant word (build << 16 | revision), u16 translation count, per translation u16 language and
#   u16 code page, u16 table count, per table 8 bytes key, u16 string count, per string u16 name length,
#   name, u16 value length, value (UTF-8, no terminator).

include_guard(GLOBAL)

# Appends <value> as <bytes> little-endian bytes, in hex, to the variable <hexvar>.
function(_ornivex_vr_put hexvar value bytes)
    set(hex "${${hexvar}}")
    math(EXPR last "${bytes} - 1")
    foreach(i RANGE ${last})
        math(EXPR b "(${value} >> (8 * ${i})) & 255" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING "${b}" 2 -1 b)
        string(LENGTH "${b}" n)
        if(n EQUAL 1)
            set(b "0${b}")
        endif()
        string(APPEND hex "${b}")
    endforeach()
    set(${hexvar} "${hex}" PARENT_SCOPE)
endfunction()

# Parses a 16-bit number given in decimal or 0x hex into <out>.
function(_ornivex_vr_u16 out text what)
    if(NOT text MATCHES "^(0[xX][0-9A-Fa-f]+|[0-9]+)$")
        message(FATAL_ERROR "version record: ${what} '${text}' is not a number")
    endif()
    math(EXPR v "${text}")
    if(v GREATER 65535)
        message(FATAL_ERROR "version record: ${what} '${text}' does not fit in 16 bits")
    endif()
    set(${out} ${v} PARENT_SCOPE)
endfunction()

# Appends a u16 length and the bytes of <text> to <hexvar>.
function(_ornivex_vr_put_text hexvar text)
    string(HEX "${text}" h)
    string(LENGTH "${h}" n)
    math(EXPR n "${n} / 2")
    if(n GREATER 65535)
        message(FATAL_ERROR "version record: a text is longer than 65535 bytes")
    endif()
    set(hex "${${hexvar}}")
    _ornivex_vr_put(hex ${n} 2)
    set(${hexvar} "${hex}${h}" PARENT_SCOPE)
endfunction()

function(ornivex_embed_version_record target)
    set(mode "")
    set(version "")
    set(translations "")
    set(translations_given FALSE)
    set(ntables 0)
    foreach(arg IN LISTS ARGN)
        if(arg MATCHES "^(FILE_VERSION|TRANSLATIONS|STRINGS|TABLE)$")
            set(mode "${arg}")
            if(arg STREQUAL "TRANSLATIONS")
                set(translations_given TRUE)
            elseif(arg STREQUAL "STRINGS" OR arg STREQUAL "TABLE")
                math(EXPR ntables "${ntables} + 1")
                set(key_${ntables} "")
                set(strings_${ntables} "")
                if(arg STREQUAL "TABLE")
                    set(mode "TABLE_KEY")
                endif()
            endif()
        elseif(mode STREQUAL "FILE_VERSION")
            set(version "${arg}")
        elseif(mode STREQUAL "TRANSLATIONS")
            list(APPEND translations "${arg}")
        elseif(mode STREQUAL "TABLE_KEY")
            if(NOT arg MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
                message(FATAL_ERROR "version record: table key '${arg}' is not eight hexadecimal digits")
            endif()
            set(key_${ntables} "${arg}")
            set(mode "TABLE")
        elseif(mode STREQUAL "STRINGS" OR mode STREQUAL "TABLE")
            if(NOT arg MATCHES "^[A-Za-z]+=")
                message(FATAL_ERROR "version record: '${arg}' is not Name=Value")
            endif()
            list(APPEND strings_${ntables} "${arg}")
        else()
            message(FATAL_ERROR "version record: unexpected argument '${arg}'")
        endif()
    endforeach()
    if(NOT translations_given)
        set(translations "0x0409:0x04E4")
    endif()

    set(hex "")
    set(flags 0)
    set(ms 0)
    set(ls 0)
    if(NOT version STREQUAL "")
        string(REPLACE "." ";" parts "${version}")
        list(LENGTH parts n)
        if(n GREATER 4)
            message(FATAL_ERROR "version record: '${version}' has more than four numbers")
        endif()
        while(n LESS 4)
            list(APPEND parts 0)
            math(EXPR n "${n} + 1")
        endwhile()
        list(GET parts 0 p0)
        list(GET parts 1 p1)
        list(GET parts 2 p2)
        list(GET parts 3 p3)
        foreach(p p0 p1 p2 p3)
            _ornivex_vr_u16(${p} "${${p}}" "file version number")
        endforeach()
        math(EXPR ms "(${p0} << 16) | ${p1}")
        math(EXPR ls "(${p2} << 16) | ${p3}")
        set(flags 1)
    endif()
    _ornivex_vr_put(hex 1 2) # format
    _ornivex_vr_put(hex ${flags} 2)
    _ornivex_vr_put(hex ${ms} 4)
    _ornivex_vr_put(hex ${ls} 4)

    list(LENGTH translations n)
    _ornivex_vr_put(hex ${n} 2)
    set(first_key "")
    foreach(t IN LISTS translations)
        if(NOT t MATCHES "^([^:]+):([^:]+)$")
            message(FATAL_ERROR "version record: translation '${t}' is not language:codepage")
        endif()
        set(lang_text "${CMAKE_MATCH_1}")
        set(cp_text "${CMAKE_MATCH_2}")
        _ornivex_vr_u16(lang "${lang_text}" "language")
        _ornivex_vr_u16(cp "${cp_text}" "code page")
        _ornivex_vr_put(hex ${lang} 2)
        _ornivex_vr_put(hex ${cp} 2)
        if(first_key STREQUAL "")
            _ornivex_vr_put(first_key ${lang} 2)
            _ornivex_vr_put(first_key ${cp} 2)
            # The key reads language then code page, each as four hex digits.
            string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\2\\1\\4\\3" first_key "${first_key}")
        endif()
    endforeach()

    _ornivex_vr_put(hex ${ntables} 2)
    if(ntables GREATER 0)
        foreach(i RANGE 1 ${ntables})
            set(key "${key_${i}}")
            if(key STREQUAL "")
                if(first_key STREQUAL "")
                    message(FATAL_ERROR "version record: STRINGS needs at least one translation")
                endif()
                set(key "${first_key}")
            endif()
            string(HEX "${key}" h)
            string(APPEND hex "${h}")
            list(LENGTH strings_${i} n)
            _ornivex_vr_put(hex ${n} 2)
            foreach(s IN LISTS strings_${i})
                string(FIND "${s}" "=" eq)
                string(SUBSTRING "${s}" 0 ${eq} name)
                math(EXPR eq "${eq} + 1")
                string(SUBSTRING "${s}" ${eq} -1 value)
                _ornivex_vr_put_text(hex "${name}")
                _ornivex_vr_put_text(hex "${value}")
            endforeach()
        endforeach()
    endif()

    # Header: magic and the size of the whole record.
    string(LENGTH "${hex}" n)
    math(EXPR size "${n} / 2 + 12")
    string(HEX "ORNXVREC" header)
    _ornivex_vr_put(header ${size} 4)
    string(PREPEND hex "${header}")

    # Sixteen bytes a line.
    set(bytes "")
    string(LENGTH "${hex}" n)
    foreach(at RANGE 0 ${n} 32)
        string(SUBSTRING "${hex}" ${at} 32 line)
        if(NOT line STREQUAL "")
            string(REGEX REPLACE "(..)" "0x\\1, " line "${line}")
            string(STRIP "${line}" line)
            string(APPEND bytes "    ${line}\n")
        endif()
    endforeach()
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.c")
    file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT "/* Generated by ornivex_embed_version_record; do not edit. */
#if defined(__has_attribute)
#if __has_attribute(retain)
#define ORNIVEX_RETAIN retain,
#endif
#endif
#ifndef ORNIVEX_RETAIN
#define ORNIVEX_RETAIN
#endif

/* used (and retain where known) keep the record through optimisation and section garbage collection. */
static const unsigned char ornivex_version_record[] __attribute__((section(\".ornivex_version\"), ORNIVEX_RETAIN used)) = {
@bytes@};
")
    target_sources(${target} PRIVATE "${source}")
endfunction()
