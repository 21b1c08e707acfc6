// The pond's mesh: positions are already in clip space; the texture
// coordinates carry the waves.
attribute vec4 position;
attribute vec2 texCoord;

varying vec2 texCoordVarying;

void main() {
    gl_Position = position;
    texCoordVarying = texCoord;
}
