// Smooth value noise on the unit lattice: `value_hash` gives each lattice point a value in 0..1,
// `value_noise` blends the four around p with a smoothstep, `value_fbm` sums four octaves of it.
// Include it in a stage before the functions that use it.
float value_hash(vec2 p) {
    p = fract(p * vec2(0.1031, 0.1030));
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x);
}

float value_noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = value_hash(i);
    float b = value_hash(i + vec2(1.0, 0.0));
    float c = value_hash(i + vec2(0.0, 1.0));
    float d = value_hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Four octaves of value noise, each at `lacunarity` times the last one's frequency and moved by
// `shift` so the octaves' lattices do not line up; the amplitudes halve from 0.5.
float value_fbm(vec2 p, float lacunarity, vec2 shift) {
    float sum = 0.0;
    float amplitude = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += amplitude * value_noise(p);
        p = p * lacunarity + shift;
        amplitude *= 0.5;
    }
    return sum;
}
