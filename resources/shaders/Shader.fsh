// The picture, sampled where the waves have moved its coordinates.
precision mediump float;

uniform sampler2D SamplerRGB;

varying vec2 texCoordVarying;

void main() {
    gl_FragColor = texture2D(SamplerRGB, texCoordVarying);
}
