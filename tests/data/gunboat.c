int   Gunboatx_walk_count
int   Gunboatx_walk_types[4]
int   Gunboatx_walk_graph[8]
float Gunboatx_walk_verts[12]

void Gunboatx_walk_init()
{
	Gunboatx_walk_verts[0] = 12.500000
	Gunboatx_walk_verts[1] = 3.250000
	Gunboatx_walk_verts[2] = -40.125000
	Gunboatx_walk_verts[3] = 0.000000
	Gunboatx_walk_verts[4] = 3.250000
	Gunboatx_walk_verts[5] = -2.000000
	Gunboatx_walk_verts[6] = -1.75
	Gunboatx_walk_verts[7] = 3.5
	Gunboatx_walk_verts[8] = 38.0
	Gunboatx_walk_verts[9] = -0.5
	Gunboatx_walk_verts[10] = 
	Gunboatx_walk_verts[11] = 

}
