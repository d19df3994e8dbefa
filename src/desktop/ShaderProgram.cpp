/*
 * Builds a GLSL program in stages: Prelude picks the header for the current context, Compile turns
 * header plus body into a shader, and Build links the two. A failed stage deletes the GL objects
 * made so far and leaves the existing program in place, so a failed rebuild keeps the old one
 * usable.
 */
#include "desktop/ShaderProgram.h"

#include <vector>

namespace outpost {

namespace {

GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // Zero-filled with one spare byte, so the text is terminated even when the driver reports
        // a length of 0.
        std::vector<char> log(static_cast<size_t>(length) + 1);
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
                log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

std::string ShaderProgram::Prelude() {
    // Precision qualifiers are required in ES and accepted (without effect) by GLSL 330.
    std::string version = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
    // GLSL wants #version before anything else, so the bodies must not carry a version line of
    // their own.
    return version + "precision highp float;\nprecision highp int;\n";
}

bool ShaderProgram::Build(const std::string& vertexBody, const std::string& fragmentBody,
                          std::string& error) {
    std::string prelude = Prelude();
    GLuint vs = Compile(GL_VERTEX_SHADER, prelude + vertexBody, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, prelude + fragmentBody, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // While attached, the shaders are only flagged for deletion; GL frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length) + 1);
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    // Swapped only after a good link. Uniform locations fetched from the old program must be
    // looked up again.
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}

}  // namespace outpost
