// Brevane valve window: a double-triode in a dark cabinet, filament warm.
// Render at 480 x 600. The editor shows the middle of it (plates, mica and
// the glowing heaters) behind a small glass window and dims or lights it.

#version 3.7;

global_settings { assumed_gamma 1.0 max_trace_level 12 ambient_light rgb 1 }

camera {
  perspective
  location <0.0, 1.75, -8.2>
  look_at <0, 1.62, 0>
  right x * 480 / 600
  up y
  angle 31
}

background { rgb <0.0012, 0.001, 0.0009> }

// ---------------------------------------------------------------- light
light_source {
  <-5, 7, -4> color rgb <1.0, 0.95, 0.9> * 1.1
  area_light <2, 0, 0>, <0, 2, 0>, 4, 4 adaptive 1 jitter
}
light_source { <6, 3, 5> color rgb <0.55, 0.65, 0.85> * 0.45 }   // cool rim from behind
light_source { <0, 1.45, 0> color rgb <1.0, 0.45, 0.12> * 1.6 fade_distance 0.6 fade_power 2 }  // heater glow

// Tall soft boxes beside the camera, seen only in the glass.
box { <-0.22, -2, -0.05>, <0.22, 6, 0.05>
  texture { pigment { rgb 1 } finish { ambient 0 diffuse 0 emission 0.45 } }
  no_shadow no_image rotate y * 50 translate <-5.5, 0, -2.5> }
box { <-0.12, -2, -0.05>, <0.12, 6, 0.05>
  texture { pigment { rgb <0.9, 0.95, 1> } finish { ambient 0 diffuse 0 emission 0.3 } }
  no_shadow no_image rotate y * -40 translate <4.2, 0, -3.2> }

// ---------------------------------------------------------------- materials
#declare Glass = material {
  texture {
    pigment { rgbf <0.97, 0.985, 0.97, 0.97> }
    finish { ambient 0 diffuse 0 specular 0.9 roughness 0.0008 reflection { 0.04, 0.9 fresnel } conserve_energy }
  }
  interior { ior 1.48 }
}
#declare Nickel = texture {
  pigment { rgb 0.22 }
  finish { ambient 0 diffuse 0.5 specular 0.5 roughness 0.01 metallic 1 reflection { 0.15 metallic } }
}
#declare PlateGrey = texture {
  pigment { rgb <0.055, 0.052, 0.05> }
  normal { granite 0.25 scale 0.05 }
  finish { ambient 0 diffuse 0.8 specular 0.15 roughness 0.04 }
}
#declare Mica = texture {
  pigment { rgbf <0.72, 0.68, 0.58, 0.55> }
  normal { granite 0.3 scale 0.08 }
  finish { ambient 0.02 diffuse 0.6 specular 0.4 roughness 0.01 }
}
#declare HeaterGlow = texture {
  pigment { rgb <1.0, 0.42, 0.10> }
  finish { ambient 0 diffuse 0 emission 3.2 }
}
#declare Getter = texture {
  pigment { rgb 0.5 }
  finish { ambient 0 diffuse 0.35 specular 0.9 roughness 0.002 metallic 1 reflection { 0.75 metallic } }
}

// ---------------------------------------------------------------- the valve
#declare Env0 = 0.15;   // bottom of the envelope
#declare Env1 = 3.05;   // start of the dome
#declare Rg   = 0.95;   // envelope radius
#declare Wall = 0.035;

// glass envelope with its tip-off
difference {
  merge {
    cylinder { <0, Env0, 0>, <0, Env1, 0>, Rg }
    sphere { <0, Env1, 0>, Rg scale <1, 0.72, 1> translate <0, Env1 * 0.28, 0> }
    cone { <0, Env1 + 0.62, 0>, 0.12, <0, Env1 + 0.86, 0>, 0.05 }
    sphere { <0, Env1 + 0.86, 0>, 0.05 }
  }
  merge {
    cylinder { <0, Env0 - 0.1, 0>, <0, Env1, 0>, Rg - Wall }
    sphere { <0, Env1, 0>, Rg - Wall scale <1, 0.72, 1> translate <0, Env1 * 0.28, 0> }
  }
  material { Glass }
}
// getter flash: a silvered crown inside the dome
intersection {
  sphere { <0, Env1, 0>, Rg - Wall - 0.005 scale <1, 0.72, 1> translate <0, Env1 * 0.28, 0> }
  plane { -y, -(Env1 + 0.22) }
  difference {
    sphere { <0, Env1, 0>, Rg - Wall - 0.005 scale <1, 0.72, 1> translate <0, Env1 * 0.28, 0> }
    sphere { <0, Env1, 0>, Rg - Wall - 0.025 scale <1, 0.72, 1> translate <0, Env1 * 0.28, 0> }
  }
  texture { Getter }
}
// pressed glass base and pins
cylinder { <0, Env0 - 0.12, 0>, <0, Env0 + 0.02, 0>, Rg material { Glass } }
#declare I = 0;
#while (I < 9)
  cylinder { <0, Env0 - 0.9, 0>, <0, Env0 + 0.1, 0>, 0.03 texture { Nickel } translate <0.68, 0, 0> rotate y * (I * 36 + 18) }
  #declare I = I + 1;
#end

// two triode plates, each a pressed box with a slot and ribs
#macro Triode(X)
  union {
    difference {
      box { <-0.25, 0.70, -0.17>, <0.25, 2.28, 0.17> }
      box { <-0.23, 0.60, -0.15>, <0.23, 2.40, 0.15> }
      box { <-0.025, 0.95, -0.3>, <0.025, 2.05, 0> }   // slot in the front face
      texture { PlateGrey }
    }
    // folded edges
    box { <-0.30, 0.70, -0.012>, <0.30, 2.28, 0.012> texture { PlateGrey } }
    // grid side rods and the heater inside
    cylinder { <-0.08, 0.45, 0>, <-0.08, 2.55, 0>, 0.012 texture { Nickel } }
    cylinder { < 0.08, 0.45, 0>, < 0.08, 2.55, 0>, 0.012 texture { Nickel } }
    #local J = 0;
    #while (J < 30)
      torus { 0.085, 0.004 scale <1, 1, 0.6> translate <0, 0.8 + J * 0.048, 0> texture { Nickel } }
      #local J = J + 1;
    #end
    cylinder { <0, 0.35, 0>, <0, 2.42, 0>, 0.026 texture { HeaterGlow } }
    // heater legs, glowing where they leave the cathode
    cylinder { <-0.03, 2.42, 0>, <-0.03, 2.52, 0>, 0.012 texture { HeaterGlow } }
    cylinder { < 0.03, 2.42, 0>, < 0.03, 2.52, 0>, 0.012 texture { HeaterGlow } }
    translate <X, 0, 0>
  }
#end
Triode(-0.36)
Triode(0.36)

// mica spacers and support rods
#macro MicaDisc(Y)
  intersection {
    cylinder { <0, Y - 0.008, 0>, <0, Y + 0.008, 0>, Rg - Wall - 0.02 }
    box { <-1, Y - 1, -0.55>, <1, Y + 1, 0.55> }
    texture { Mica }
  }
#end
MicaDisc(0.60)
MicaDisc(2.40)
#declare I = 0;
#while (I < 4)
  cylinder { <select(mod(I, 2) - 0.5, -0.74, 0.74), Env0, select(div(I, 2) - 0.5, -0.05, 0.22)>,
             <select(mod(I, 2) - 0.5, -0.74, 0.74), 2.62, select(div(I, 2) - 0.5, -0.05, 0.22)>, 0.011 texture { Nickel } }
  #declare I = I + 1;
#end
// getter ring on its stem above the upper mica
cylinder { <0, 2.40, 0.2>, <0, 2.80, 0.2>, 0.012 texture { Nickel } }
torus { 0.22, 0.04 translate <0, 2.82, 0.2> texture { Nickel } }
cylinder { <0, 2.79, 0.2>, <0, 2.83, 0.2>, 0.2 texture { Getter } }
