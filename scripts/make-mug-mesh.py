#!/usr/bin/env python3
"""Writes content/meshes/mug.json: a mug (outer wall, rim, inner wall, handle) whose outer wall
is unwrapped over the texture (u around, v up, v from 0 to 0.92) and whose other parts share the
texture's top strip, so every painted stroke on the wall lands in its own place of the canvas."""
import json, math, os

V, N, UV, T = [], [], [], []
R, H, SEG = 0.5, 1.2, 48

def orient(a, b, c):
    n = [N[a][k] + N[b][k] + N[c][k] for k in range(3)]
    e1 = [V[b][k] - V[a][k] for k in range(3)]
    e2 = [V[c][k] - V[a][k] for k in range(3)]
    g = [e1[1]*e2[2]-e1[2]*e2[1], e1[2]*e2[0]-e1[0]*e2[2], e1[0]*e2[1]-e1[1]*e2[0]]
    T.extend([a, b, c] if sum(g[k]*n[k] for k in range(3)) >= 0 else [a, c, b])

def grid(cols, rows, at):
    base = len(V)
    for r in range(rows + 1):
        for c in range(cols + 1):
            p, n, uv = at(c / cols, r / rows)
            V.append(p); N.append(n); UV.append(uv)
    idx = lambda c, r: base + r * (cols + 1) + c
    for r in range(rows):
        for c in range(cols):
            orient(idx(c, r), idx(c + 1, r), idx(c + 1, r + 1))
            orient(idx(c, r), idx(c + 1, r + 1), idx(c, r + 1))

def ring(u, radius, y, inward=False):
    a = u * 2 * math.pi
    n = [math.sin(a), 0, math.cos(a)]
    p = [radius * n[0], y, radius * n[2]]
    return p, ([-x for x in n] if inward else n)

# Outer wall: the canvas.
grid(SEG, 12, lambda u, v: (*ring(u, R, v * H), [u, v * 0.92]))
# Inner wall, a little thinner, seen from above.
grid(SEG, 4, lambda u, v: (*ring(u, R - 0.05, 0.1 + v * (H - 0.1), True), [u, 0.97]))
# Rim: a flat ring on top.
def rim(u, v):
    a = u * 2 * math.pi
    r = R - 0.05 + 0.05 * v
    return [r * math.sin(a), H, r * math.cos(a)], [0, 1, 0], [u, 0.97]
grid(SEG, 1, rim)
# Inner bottom.
def bottom(u, v):
    a = u * 2 * math.pi
    r = (R - 0.05) * v
    return [r * math.sin(a), 0.1, r * math.cos(a)], [0, 1, 0], [u, 0.97]
grid(SEG, 2, bottom)
# Handle: a tube bent around (R + 0.12, H / 2) in the XY plane, outside the wall.
CX, CY, MAJ, MIN = R + 0.1, H / 2, 0.3, 0.07
def handle(u, v):
    t = math.radians(-95 + 190 * u)      # along the bend
    s = v * 2 * math.pi                  # around the tube
    cx, cy = CX + MAJ * math.cos(t), CY + MAJ * math.sin(t)
    d = [math.cos(t), math.sin(t), 0]
    n = [d[0] * math.cos(s), d[1] * math.cos(s), math.sin(s)]
    return [cx + MIN * n[0], cy + MIN * n[1], MIN * n[2]], n, [0.25, 0.97]
grid(16, 12, handle)

r = lambda x: round(x, 4)
out = {"kind": "mesh", "name": "Mug",
       "vertices": [[r(x) for x in p] for p in V],
       "normals": [[r(x) for x in n] for n in N],
       "uv": [[r(x) for x in t] for t in UV],
       "triangles": T}
path = os.path.join(os.path.dirname(__file__), "..", "content", "meshes", "mug.json")
with open(path, "w") as f:
    f.write(json.dumps(out, separators=(",", ":")) + "\n")
print(path, len(V), "vertices", len(T) // 3, "triangles")
