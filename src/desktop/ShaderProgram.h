#pragma once

// A linked GLSL program. Shader bodies are written once in the common subset of GLSL 330 core
// and GLSL ES 300; the version line and the precision prelude are chosen when the program is
// built, from the kind of context that is current (desktop GL or GLES).

#include <epoxy/gl.h>

#include <string>

namespace outpost {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // The version line and prelude for the current context.
    static std::string Prelude();

    // Compiles and links; on failure returns false with the driver's log in `error`. Needs a
    // current context.
    bool Build(const std::string& vertexBody, const std::string& fragmentBody, std::string& error);
    void Use() const { glUseProgram(program_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    GLuint Id() const { return program_; }

private:
    GLuint program_ = 0;
};

}  // namespace outpost
